#pragma once
// "defs": keeps its children (gradients and the like) without drawing them.

#include "pose/svg/SVGElement.h"

namespace pose::svg {

class SVGDefsElement : public SVGElement {
 public:
  using SVGElement::SVGElement;
};

}  // namespace pose::svg
