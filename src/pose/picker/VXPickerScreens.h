#pragma once
// The screens the pose picker and the card carousel talk to: the top screen
// and the camera screen in the navigation stack. Main thread only.

namespace app {
class VXViewController;
}
class VXPoseCameraScreen;

namespace VXPickerScreens {

// The screen on top of the navigation stack, or null.
app::VXViewController* topScreen();
// The first camera screen in the top screen's navigation stack, or null.
VXPoseCameraScreen* cameraScreen();

}  // namespace VXPickerScreens
