#pragma once
// What the application shell needs of the camera subsystem: the camera and
// photo-picker screens that the home screen opens, and the test whether a
// screen is the camera screen (the delegate sends it the termination hook and
// resumes a Dropbox share only then).

#include <memory>

namespace plat {
class ViewController;
}

namespace camera {

class CameraScreenService {
 public:
  virtual ~CameraScreenService() = default;
  // A new camera screen (`VXiOS7CameraController`); null while none is wired in.
  virtual std::shared_ptr<plat::ViewController> makeCameraScreen() = 0;
  // A new photo-picker screen (`VXSelectPhotosViewController`); null while none is wired in.
  virtual std::shared_ptr<plat::ViewController> makePhotoPicker() = 0;
  virtual bool isCameraScreen(const plat::ViewController* screen) const = 0;
};

// Stands in while the camera screens are not wired in: the home screen's
// camera and photo buttons then stay where they are.
class NullCameraScreenService final : public CameraScreenService {
 public:
  std::shared_ptr<plat::ViewController> makeCameraScreen() override { return nullptr; }
  std::shared_ptr<plat::ViewController> makePhotoPicker() override { return nullptr; }
  bool isCameraScreen(const plat::ViewController*) const override { return false; }
};

}  // namespace camera
