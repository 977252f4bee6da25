/*
 * Finds the screens the picker talks to, starting from the top view controller: that controller
 * cast to the app's controller type, then the first camera screen in its navigation stack.
 */
#include "pose/picker/VXPickerScreens.h"

#include "app/widgets/VXCommonClass.h"
#include "app/widgets/VXViewController.h"
#include "platform/ui/NavigationController.h"
#include "pose/packs/VXPoseCameraScreen.h"

namespace VXPickerScreens {

app::VXViewController* topScreen() {
  // A top controller of another type gives null.
  return dynamic_cast<app::VXViewController*>(app::VXCommonClass::topViewController());
}

VXPoseCameraScreen* cameraScreen() {
  auto* top = topScreen();
  auto* nav = top ? top->navigationController() : nullptr;
  // No top screen or no navigation controller both give null.
  if (!nav) return nullptr;
  for (const auto& screen : nav->viewControllers())
    if (auto* camera = dynamic_cast<VXPoseCameraScreen*>(screen.get())) return camera;
  return nullptr;
}

}  // namespace VXPickerScreens
