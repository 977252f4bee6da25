#pragma once
// "rect": a rectangle, or a rounded one when "rx" equals "ry".

#include "pose/svg/SVGShapeElement.h"

namespace pose::svg {

class SVGRectElement : public SVGShapeElement {
 public:
  using SVGShapeElement::SVGShapeElement;
  void parseAttributes(const xml::XmlAttributes& attributes) override;
  float x() const { return x_; }
  float y() const { return y_; }
  float width() const { return width_; }
  float height() const { return height_; }
  float rx() const { return rx_; }
  float ry() const { return ry_; }

 private:
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0, rx_ = 0, ry_ = 0;
};

}  // namespace pose::svg
