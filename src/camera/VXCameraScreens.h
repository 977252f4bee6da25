#pragma once
// The camera subsystem's screens as the shell opens them: the camera screen
// and the library photo picker, made with the services the shell wires in.
#include <functional>
#include <memory>

#include "camera/CameraScreenService.h"
#include "camera/VXiOS7CameraController.h"

namespace camera {

class VXCameraScreens final : public CameraScreenService {
 public:
  // The face detector is made when the first camera screen needs it (its
  // model takes a while to load) and then shared.
  using FaceDetectorFactory = std::function<std::shared_ptr<plat::FaceDetector>()>;
  explicit VXCameraScreens(VXCameraServices services, FaceDetectorFactory faceDetector = nullptr)
      : services_(std::move(services)), makeFaceDetector_(std::move(faceDetector)) {}

  std::shared_ptr<plat::ViewController> makeCameraScreen() override;
  std::shared_ptr<plat::ViewController> makePhotoPicker() override;
  bool isCameraScreen(const plat::ViewController* screen) const override;

 private:
  VXCameraServices& services();

  VXCameraServices services_;
  FaceDetectorFactory makeFaceDetector_;
};

}  // namespace camera
