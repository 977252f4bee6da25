#pragma once
// "polyline": an open outline through its points.

#include "pose/svg/SVGShapeElement.h"

namespace pose::svg {

class SVGPolylineElement : public SVGShapeElement {
 public:
  using SVGShapeElement::SVGShapeElement;
  void parseAttributes(const xml::XmlAttributes& attributes) override;
};

}  // namespace pose::svg
