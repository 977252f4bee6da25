/*
 * Looks up the top screen through the delegate's navigation controller on each call, returning
 * null while there is none.
 */
#include "app/VXAppScreenRouter.h"

#include "kit/VXAppDelegateServices.h"
#include "platform/ui/NavigationController.h"

namespace app {

plat::ViewController* VXAppScreenRouter::topViewController() const {
  plat::NavigationController* nav = delegate_.navigationController();
  return nav ? nav->topViewController() : nullptr;
}

}  // namespace app
