#pragma once
// "polyline": an open outline through its points.

#include "pose/svg/SVGShapeElement.h"

class SVGPolylineElement : public SVGShapeElement {
 public:
  using SVGShapeElement::SVGShapeElement;
  void parseAttributes(const XmlAttributes& attributes) override;
};
