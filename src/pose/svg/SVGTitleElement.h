#pragma once
// "title": keeps its text content.

#include "pose/svg/SVGElement.h"

namespace pose::svg {

class SVGTitleElement : public SVGElement {
 public:
  using SVGElement::SVGElement;
  bool shouldStoreContent() const override { return true; }
};

}  // namespace pose::svg
