#pragma once
// "ellipse" (and the base of "circle"): "r" sets both radii and wins over "rx" and "ry".

#include "pose/svg/SVGShapeElement.h"

namespace pose::svg {

class SVGEllipseElement : public SVGShapeElement {
 public:
  using SVGShapeElement::SVGShapeElement;
  void parseAttributes(const xml::XmlAttributes& attributes) override;
  float cx() const { return cx_; }
  float cy() const { return cy_; }
  float rx() const { return rx_; }
  float ry() const { return ry_; }

 private:
  float cx_ = 0, cy_ = 0, rx_ = 0, ry_ = 0;
};

}  // namespace pose::svg
