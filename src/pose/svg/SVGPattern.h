#pragma once
// A fill that overrides a shape's fill colour: a plain colour or a tiled picture.

#include <memory>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"

class SVGPattern {
 public:
  static std::shared_ptr<SVGPattern> patternWithUIColor(const plat::Color& color);
  static std::shared_ptr<SVGPattern> patternWithImage(std::shared_ptr<plat::Image> image);

  const plat::Color& color() const { return color_; }
  // The tile of a picture pattern; null for a colour.
  const std::shared_ptr<plat::Image>& image() const { return image_; }
  plat::Color CGColor() const { return color_; }

 private:
  plat::Color color_ = plat::Color::clear();
  std::shared_ptr<plat::Image> image_;
};
