/*
 * Finds store screens by walking from the top view controller to its navigation stack.
 */
#include "store/detail/StoreScreens.h"

#include "kit/VXCommonClass.h"
#include "platform/ui/NavigationController.h"
#include "store/VXStoreViewController.h"

namespace store::detail {

VXStoreViewController* topStoreScreen() {
  // The result is null when there is no top screen or it is another kind of screen.
  return dynamic_cast<VXStoreViewController*>(kit::VXCommonClass::topViewController());
}

std::vector<std::shared_ptr<plat::ViewController>> screensInStack() {
  auto* top = kit::VXCommonClass::topViewController();
  auto* nav = top ? top->navigationController() : nullptr;
  if (!nav) return {};
  return nav->viewControllers();
}

}  // namespace store::detail
