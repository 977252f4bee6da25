#pragma once
// "polygon": a closed outline through its points.

#include "pose/svg/SVGShapeElement.h"

namespace pose::svg {

class SVGPolygonElement : public SVGShapeElement {
 public:
  using SVGShapeElement::SVGShapeElement;
  void parseAttributes(const xml::XmlAttributes& attributes) override;
};

}  // namespace pose::svg
