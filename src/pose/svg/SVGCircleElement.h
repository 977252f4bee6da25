#pragma once
// "circle": an ellipse whose radius is `r`.

#include "pose/svg/SVGEllipseElement.h"

namespace pose::svg {

class SVGCircleElement : public SVGEllipseElement {
 public:
  using SVGEllipseElement::SVGEllipseElement;
  // The radius, or 0 (logged) when the two radii differ.
  float r() const;
};

}  // namespace pose::svg
