#pragma once
// The store screen's action button: a large button that remembers the
// catalogue index of the entry it acts on. Main thread only.

#include "kit/VXBorderButton.h"

namespace store {

class VXPackActionButton : public kit::VXBorderButton {
 public:
  explicit VXPackActionButton(const plat::Rect& frame = plat::Rect()) : kit::VXBorderButton(frame) {}

  // -1: none.
  long packIndex() const { return packIndex_; }
  void setPackIndex(long index) { packIndex_ = index; }

 private:
  long packIndex_ = -1;
};

}  // namespace store
