#pragma once
// The shell's screen router: the screen on top is the top of the application
// delegate's navigation controller (none before the window exists). The
// delegate makes it and registers it for its own lifetime. Main thread only.

#include "kit/VXScreenRouter.h"

namespace kit {
class VXAppDelegateServices;
}

namespace app {

class VXAppScreenRouter final : public kit::VXScreenRouter {
 public:
  explicit VXAppScreenRouter(const kit::VXAppDelegateServices& delegate) : delegate_(delegate) {}

  plat::ViewController* topViewController() const override;

 private:
  const kit::VXAppDelegateServices& delegate_;
};

}  // namespace app
