#pragma once
// "description": keeps its text content.

#include "pose/svg/SVGElement.h"

namespace pose::svg {

class SVGDescriptionElement : public SVGElement {
 public:
  using SVGElement::SVGElement;
  bool shouldStoreContent() const override { return true; }
};

}  // namespace pose::svg
