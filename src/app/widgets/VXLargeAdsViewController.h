#pragma once
// The layer between the base screen and the home screen. It adds nothing of
// its own: every operation is the base screen's.

#include "app/widgets/VXViewController.h"

namespace app {

class VXLargeAdsViewController : public VXViewController {
 public:
  using VXViewController::VXViewController;
};

}  // namespace app
