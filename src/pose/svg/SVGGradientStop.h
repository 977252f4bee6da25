#pragma once
// "stop" of a gradient: offset, and colour and opacity from its "style".

#include "pose/svg/SVGColor.h"
#include "pose/svg/SVGElement.h"

namespace pose::svg {

class SVGGradientStop : public SVGElement {
 public:
  using SVGElement::SVGElement;
  void parseAttributes(const xml::XmlAttributes& attributes) override;
  float offset() const { return offset_; }
  SVGColor stopColor() const { return stopColor_; }
  float stopOpacity() const { return stopOpacity_; }

 private:
  float offset_ = 0;
  SVGColor stopColor_{0, 0, 0, 0};
  float stopOpacity_ = 0;
};

}  // namespace pose::svg
