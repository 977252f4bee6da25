#pragma once
// The screens the pose picker and the card carousel talk to: the top screen
// and the camera screen in the navigation stack. Main thread only.

namespace kit {
class VXViewController;
}  // namespace kit
class VXPoseCameraScreen;

namespace VXPickerScreens {

// The screen on top of the navigation stack, or null.
kit::VXViewController* topScreen();
// The first camera screen in the top screen's navigation stack, or null.
VXPoseCameraScreen* cameraScreen();

}  // namespace VXPickerScreens
