/*
 * Makes the camera screen and the photo picker from one shared service set, whose face detector
 * comes from the factory on first use.
 */
#include "camera/VXCameraScreens.h"

#include "camera/library/VXSelectPhotosViewController.h"

namespace camera {

VXCameraServices& VXCameraScreens::services() {
  // The factory runs at most once and is then dropped, so if it returns null the detector stays
  // empty.
  if (!services_.faceDetector && makeFaceDetector_) {
    services_.faceDetector = makeFaceDetector_();
    makeFaceDetector_ = nullptr;
  }
  return services_;
}

std::shared_ptr<plat::ViewController> VXCameraScreens::makeCameraScreen() {
  return std::make_shared<VXiOS7CameraController>(services());
}

std::shared_ptr<plat::ViewController> VXCameraScreens::makePhotoPicker() {
  return std::make_shared<VXSelectPhotosViewController>(services());
}

bool VXCameraScreens::isCameraScreen(const plat::ViewController* screen) const {
  return dynamic_cast<const VXiOS7CameraController*>(screen) != nullptr;
}

}  // namespace camera
