#pragma once
// "path": an outline from its path data.

#include "pose/svg/SVGShapeElement.h"

class SVGPathElement : public SVGShapeElement {
 public:
  using SVGShapeElement::SVGShapeElement;
  void parseAttributes(const XmlAttributes& attributes) override;
};
