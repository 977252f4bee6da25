/*
 * Sets up the photo picker screen. loadView creates the grid over the whole root view, adds a back
 * button at the bottom left, and makes this controller the delegate of every thumbnail. A chosen
 * photo is pushed, animated, into a new camera controller built with the same services.
 */
#include "camera/library/VXSelectPhotosViewController.h"

#include "camera/library/VXGridTableView.h"
#include "kit/VXBundleImage.h"
#include "kit/VXScreenRouter.h"
#include "kit/VXZoomButton.h"
#include "platform/media/PhotoAlbum.h"

namespace camera {

VXSelectPhotosViewController::VXSelectPhotosViewController(VXCameraServices services) : services_(std::move(services)) {
  // When no album is supplied, the saved-photos album is used, so the grid always has one.
  if (!services_.album) services_.album = std::make_shared<plat::PhotoAlbum>(plat::PhotoAlbum::savedPhotos());
}

VXSelectPhotosViewController::~VXSelectPhotosViewController() {
  if (photoTableView_) {
    // Detaches the grid's data source and delegate before the controller releases the grid.
    photoTableView_->setDataSource(nullptr);
    photoTableView_->setTableDelegate(nullptr);
  }
}

void VXSelectPhotosViewController::loadView() {
  kit::VXViewController::loadView();
  auto& root = *view();
  photoTableView_ = VXGridTableView::create(root.frame(), services_.album);
  // An aliasing shared_ptr shares the controller's ownership while pointing at its delegate base.
  // The grid holds it weakly, so it expires with the controller. A controller not owned by a
  // shared_ptr sets no delegate.
  if (auto self = weak_from_this().lock())
    photoTableView_->setImageButtonDelegate(
        std::shared_ptr<VXImageButtonDelegate>(self, static_cast<VXImageButtonDelegate*>(this)));
  root.addSubview(photoTableView_);
  // The 60-point button sits 6 points from the left edge and 6 points above the bottom edge.
  backButton_ = std::make_shared<kit::VXZoomButton>(plat::Rect(6, root.bounds().height() - 66, 60, 60));
  auto back = kit::VXBundleImage::named("btn_back.png");
  for (unsigned state : {plat::kControlStateNormal, plat::kControlStateHighlighted, plat::kControlStateSelected})
    backButton_->setBackgroundImage(back, state);
  backButton_->addTarget(this, [this](plat::Control&) { backAction(); }, plat::kControlEventTouchUpInside);
  root.addSubview(backButton_);
}

void VXSelectPhotosViewController::imageButtonChoseImage(const std::shared_ptr<plat::Image>& image) {
  if (kit::VXScreenRouter::isOnTop(*this)) entryCameraShareImage(image);
}

void VXSelectPhotosViewController::entryCameraShareImage(const std::shared_ptr<plat::Image>& image) {
  pushInViewController(VXiOS7CameraController::initWithImage(image, services_), true);
}

}  // namespace camera
