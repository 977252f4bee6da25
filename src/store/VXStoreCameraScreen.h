#pragma once
// What the store screen tells the camera screen, which lives above the
// store and implements this beside its base screen class: the cards of a
// pack just downloaded and merged into the pack list. The store screen finds
// it in the navigation stack. Main thread only.

#include "pose/packs/VXCardObject.h"

namespace store {

class VXStoreCameraScreen {
 public:
  virtual ~VXStoreCameraScreen() = default;
  // Used only during the call.
  virtual void downloadPackFinished(const pose::VXCardList& cards) = 0;
};

}  // namespace store
