/*
 * Builds a framed photo: the view shows the frame image filled to its bounds, and addImage puts
 * the photo in an inner, slightly turned image view that is made at the first call and reused
 * after that.
 */
#include "camera/VXFrameView.h"

#include "kit/VXCommonClass.h"

namespace camera {

VXFrameView::VXFrameView(const std::shared_ptr<plat::Image>& frameImage) : plat::ImageView(frameImage) {
  setBackgroundColor(plat::Color::clear());
  setClipsToBounds(true);
  setContentMode(plat::ContentMode::ScaleAspectFill);
}

void VXFrameView::addImage(const std::shared_ptr<plat::Image>& photo) {
  if (!photoImageView_) {
    const plat::Rect b = bounds();
    // The inset is 10 points left and right, 14 above and 16 below, taken from the bounds at the
    // first call, so later resizes do not move it.
    photoImageView_ = std::make_shared<plat::ImageView>(plat::Rect(10, 14, b.width() - 20, b.height() - 30));
    photoImageView_->setBackgroundColor(plat::Color::clear());
    photoImageView_->setClipsToBounds(true);
    photoImageView_->setContentMode(plat::ContentMode::ScaleAspectFill);
    photoImageView_->layer().setAnchorPoint({0.5, 0.5});
    photoImageView_->setTransform(
        plat::AffineTransform::rotation(kit::VXCommonClass::isTallScreen() ? -0.02617994 : -0.034906585));
    addSubview(photoImageView_);
  }
  sendSubviewToBack(photoImageView_.get());
  photoImageView_->setImage(photo);
}

}  // namespace camera
