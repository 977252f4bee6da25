/*
 * Finds the picker's screens from the top view controller: the top screen when it is a
 * VXViewController, and the first VXPoseCameraScreen in that screen's navigation stack.
 */
#include "picker/VXPickerScreens.h"

#include "kit/VXCommonClass.h"
#include "kit/VXViewController.h"
#include "platform/ui/NavigationController.h"
#include "picker/VXPoseCameraScreen.h"

namespace VXPickerScreens {

kit::VXViewController* topScreen() {
  return dynamic_cast<kit::VXViewController*>(kit::VXCommonClass::topViewController());
}

VXPoseCameraScreen* cameraScreen() {
  auto* top = topScreen();
  auto* nav = top ? top->navigationController() : nullptr;
  if (!nav) return nullptr;
  // The first match in stack order wins.
  for (const auto& screen : nav->viewControllers())
    if (auto* camera = dynamic_cast<VXPoseCameraScreen*>(screen.get())) return camera;
  return nullptr;
}

}  // namespace VXPickerScreens
