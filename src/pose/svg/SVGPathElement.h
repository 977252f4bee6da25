#pragma once
// "path": an outline from its path data.

#include "pose/svg/SVGShapeElement.h"

namespace pose::svg {

class SVGPathElement : public SVGShapeElement {
 public:
  using SVGShapeElement::SVGShapeElement;
  void parseAttributes(const xml::XmlAttributes& attributes) override;
};

}  // namespace pose::svg
