#pragma once
// An outlined label with no behaviour of its own.

#include "app/widgets/OutlineLabel.h"

namespace app {

class VXFadeInOutLabel : public OutlineLabel {
 public:
  using OutlineLabel::OutlineLabel;
};

}  // namespace app
