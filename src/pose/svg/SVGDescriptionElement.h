#pragma once
// "description": keeps its text content.

#include "pose/svg/SVGElement.h"

class SVGDescriptionElement : public SVGElement {
 public:
  using SVGElement::SVGElement;
  bool shouldStoreContent() const override { return true; }
};
