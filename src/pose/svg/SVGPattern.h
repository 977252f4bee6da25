#pragma once
// A fill that overrides a shape's fill colour: a plain colour or one that
// tiles a picture.

#include <memory>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"

namespace pose::svg {

class SVGPattern {
 public:
  static std::shared_ptr<SVGPattern> patternWithUIColor(const plat::Color& color);
  static std::shared_ptr<SVGPattern> patternWithImage(std::shared_ptr<const plat::Image> image);

  const plat::Color& color() const { return color_; }
  const plat::Color& CGColor() const { return color_; }

 private:
  plat::Color color_ = plat::Color::clear();
};

}  // namespace pose::svg
