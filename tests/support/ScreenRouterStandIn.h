#pragma once
// Stands in for the shell's screen router in tests below the shell: the top
// screen is the top of the navigation controller the test registered as the
// application delegate's. Registered for the stand-in's lifetime; the
// previous router comes back after it. Main thread only.

#include "kit/VXAppDelegateServices.h"
#include "kit/VXScreenRouter.h"
#include "platform/ui/NavigationController.h"

namespace vxtest {

class ScreenRouterStandIn final : public kit::VXScreenRouter {
 public:
  ScreenRouterStandIn() : previous_(kit::VXScreenRouter::setShared(this)) {}
  ~ScreenRouterStandIn() override { kit::VXScreenRouter::setShared(previous_); }
  ScreenRouterStandIn(const ScreenRouterStandIn&) = delete;
  ScreenRouterStandIn& operator=(const ScreenRouterStandIn&) = delete;

  plat::ViewController* topViewController() const override {
    kit::VXAppDelegateServices* services = kit::VXAppDelegateServices::shared();
    plat::NavigationController* nav = services ? services->navigationController() : nullptr;
    return nav ? nav->topViewController() : nullptr;
  }

 private:
  kit::VXScreenRouter* previous_;
};

}  // namespace vxtest
