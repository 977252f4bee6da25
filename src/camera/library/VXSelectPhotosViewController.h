#pragma once
// The library photo picker: the album's photos in a three-column grid,
// newest first, and a back button; a tapped photo opens in the camera screen
// for editing. Main thread.
#include <memory>

#include "camera/library/VXImageButtonDelegate.h"
#include "camera/VXiOS7CameraController.h"
#include "kit/VXViewController.h"

namespace kit {
class VXZoomButton;
}

namespace camera {

class VXGridTableView;

class VXSelectPhotosViewController : public kit::VXViewController, public VXImageButtonDelegate {
 public:
  explicit VXSelectPhotosViewController(VXCameraServices services = {});
  ~VXSelectPhotosViewController() override;

  void loadView() override;
  // Opens the camera screen in library mode on the photo.
  void entryCameraShareImage(const std::shared_ptr<plat::Image>& image);
  // A tapped thumbnail's photo: opened while this screen is on top.
  void imageButtonChoseImage(const std::shared_ptr<plat::Image>& image) override;

  const std::shared_ptr<VXGridTableView>& photoTableView() const { return photoTableView_; }
  const std::shared_ptr<kit::VXZoomButton>& backButton() const { return backButton_; }

 private:
  VXCameraServices services_;
  std::shared_ptr<VXGridTableView> photoTableView_;
  std::shared_ptr<kit::VXZoomButton> backButton_;
};

}  // namespace camera
