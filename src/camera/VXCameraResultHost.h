#pragma once
// What the result screen needs of the camera screen it lives on: the views it
// slides away and brings back, the facts the saved photo is logged with, and
// the screen's own way back to shooting. Main thread.
#include <optional>
#include <string>

namespace plat {
class View;
}

namespace camera {

// The photo's circumstances, for the analytics event and the share hand-off.
struct VXCameraPhotoFacts {
  int filterType = 0;
  bool library = false;             // "Edit Photo" instead of "Take Photo"
  bool frontCamera = false;
  std::string flashName;            // the back flash mode's stored name
  std::string poseId;
  std::optional<std::string> pgpPath;
  int orientation = 1;              // at capture: 1 portrait, 3 and 4 landscape
};

class VXCameraResultHost {
 public:
  virtual ~VXCameraResultHost() = default;
  virtual plat::View& resultCanvas() = 0;
  virtual plat::View* resultTopBar() = 0;  // none in library mode
  virtual plat::View& resultBottomBar() = 0;
  virtual plat::View& resultPreview() = 0;
  // The preview was hidden or shown again.
  virtual void resultPreviewShown(bool shown) = 0;
  virtual void enableAllControls(bool enable) = 0;
  virtual void resumeCamera() = 0;
  // The photo is gone from the screen: the screen gets ready to shoot again.
  virtual void backToCapture() = 0;
  virtual VXCameraPhotoFacts photoFacts() const = 0;
  virtual bool resultSlowDevice() const = 0;
};

}  // namespace camera
