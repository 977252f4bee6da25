#pragma once
// "line": from (x1, y1) to (x2, y2).

#include "pose/svg/SVGShapeElement.h"

namespace pose::svg {

class SVGLineElement : public SVGShapeElement {
 public:
  using SVGShapeElement::SVGShapeElement;
  void parseAttributes(const xml::XmlAttributes& attributes) override;
  float x1() const { return x1_; }
  float y1() const { return y1_; }
  float x2() const { return x2_; }
  float y2() const { return y2_; }

 private:
  float x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

}  // namespace pose::svg
