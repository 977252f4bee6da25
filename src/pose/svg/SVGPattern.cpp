/*
 * Each factory returns a new shared pattern holding either the given colour or a pattern colour
 * made from the image; a pattern made any other way stays clear.
 */
#include "pose/svg/SVGPattern.h"

namespace pose::svg {

std::shared_ptr<SVGPattern> SVGPattern::patternWithUIColor(const plat::Color& color) {
  auto p = std::make_shared<SVGPattern>();
  p->color_ = color;
  return p;
}

std::shared_ptr<SVGPattern> SVGPattern::patternWithImage(std::shared_ptr<const plat::Image> image) {
  auto p = std::make_shared<SVGPattern>();
  p->color_ = plat::Color::pattern(std::move(image));
  return p;
}

}  // namespace pose::svg
