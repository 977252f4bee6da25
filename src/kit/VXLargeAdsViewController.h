#pragma once
// The layer between the base screen and the home screen. It adds nothing of
// its own: every operation is the base screen's.

#include "kit/VXViewController.h"

namespace kit {

class VXLargeAdsViewController : public VXViewController {
 public:
  using VXViewController::VXViewController;
};

}  // namespace kit
