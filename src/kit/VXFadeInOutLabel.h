#pragma once
// An outlined label with no behaviour of its own.

#include "kit/OutlineLabel.h"

namespace kit {

class VXFadeInOutLabel : public OutlineLabel {
 public:
  using OutlineLabel::OutlineLabel;
};

}  // namespace kit
