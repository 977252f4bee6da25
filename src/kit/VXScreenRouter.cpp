/*
 * Keeps the registered router in a file-level pointer and answers the static helpers through it.
 * While no router is registered, every helper returns null or an empty list.
 */
#include "kit/VXScreenRouter.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace kit {

namespace {
// Not owned: setShared stores the pointer exactly as given.
VXScreenRouter* gScreenRouter = nullptr;
}

VXScreenRouter* VXScreenRouter::shared() { return gScreenRouter; }

VXScreenRouter* VXScreenRouter::setShared(VXScreenRouter* router) {
  VXScreenRouter* previous = gScreenRouter;
  gScreenRouter = router;
  return previous;
}

plat::ViewController* VXScreenRouter::topScreen() {
  return gScreenRouter ? gScreenRouter->topViewController() : nullptr;
}

std::vector<std::shared_ptr<plat::ViewController>> VXScreenRouter::screensInStack() {
  plat::ViewController* top = topScreen();
  plat::NavigationController* nav = top ? top->navigationController() : nullptr;
  if (!nav) return {};
  return nav->viewControllers();
}

}  // namespace kit
