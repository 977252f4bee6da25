/*
 * Implements the thumbnail button. The constructor adds the frame image and wires touch-up to
 * imageItemClick. setImageUrl loads a reduced copy through getPhotoBackgroundImage into the lazily
 * made showImageView, which is placed behind the frame. A tap reads the same address again at full
 * size and passes the result to the delegate, or logs the error and shows an alert when the read
 * fails.
 */
#include "camera/library/VXImageButton.h"

#include <algorithm>

#include "camera/library/VXImageButtonDelegate.h"
#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/ImageView.h"

namespace camera {

VXImageButton::VXImageButton(const plat::Rect& frame, std::shared_ptr<plat::PhotoAlbum> album)
    : kit::VXPopupButton(frame), album_(std::move(album)) {
  addTarget(this, [this](plat::Control&) { imageItemClick(); }, plat::kControlEventTouchUpInside);
  frameView_ = std::make_shared<plat::ImageView>(bounds());
  frameView_->setImage(kit::VXBundleImage::named("img_frame.png"));
  frameView_->setUserInteractionEnabled(false);
  addSubview(frameView_);
}

const std::shared_ptr<plat::ImageView>& VXImageButton::showImageView() {
  if (!showImageView_) {
    showImageView_ = std::make_shared<plat::ImageView>(bounds());
    showImageView_->setUserInteractionEnabled(false);
    setClipsToBounds(true);
    setContentMode(plat::ContentMode::ScaleAspectFill);
    showImageView_->setContentMode(plat::ContentMode::ScaleAspectFill);
    showImageView_->setClipsToBounds(true);
    addSubview(showImageView_);
  }
  return showImageView_;
}

void VXImageButton::setImageUrl(const std::optional<std::string>& url) {
  // Skips the reload when a reused cell is given the same address and its thumbnail is already
  // loaded. If the earlier load failed, hasThumbnail is false, so the same address is tried again.
  if (url == imageUrl_ && hasThumbnail()) return;
  imageUrl_ = url;
  thumbnailLoaded_ = false;
  if (url && !url->empty()) {
    setHidden(false);
    getPhotoBackgroundImage();
  } else {
    setHidden(true);
  }
}

void VXImageButton::getPhotoBackgroundImage() {
  if (!imageUrl_ || !album_) return;
  auto photo = album_->loadImage(*imageUrl_);
  if (!photo) {
    plat::Log::write("error=" + photo.error().localizedDescription());
    return;
  }
  const plat::Rect b = bounds();
  auto& thumb = showImageView();
  // The thumbnail is inset 4 points and is 9 points narrower and 10 points shorter than the
  // button. On a 97-point button that gives 88 by 87 at (4, 4).
  thumb->setFrame(plat::Rect(4, 4, b.width() - 9, b.height() - 10));
  // A thumbnail: a small copy keeps the grid light.
  const auto& image = *photo;
  // Scales the photo so its shorter side becomes about twice the button width, and never enlarges
  // it. A 3000 x 2000 photo on a 97-point button gives fit = 194 / 2000 = 0.097, a 291 x 194 copy,
  // with each side kept at least 1 pixel.
  const double fit = std::min(1.0, 2 * b.width() / std::max(1, std::min(image->width(), image->height())));
  thumb->setImage(fit < 1 ? kit::VXCommonClass::resizeImage(*image, std::max(1, int(image->width() * fit)),
                                                            std::max(1, int(image->height() * fit)))
                          : image);
  // Sent behind the frame view so the frame image stays on top.
  sendSubviewToBack(thumb.get());
  thumbnailLoaded_ = true;
  ++thumbnailLoads_;
}

void VXImageButton::imageItemClick() {
  if (!imageUrl_ || !album_) return;
  // The tap reads the photo again rather than reusing the thumbnail, so the delegate receives the
  // full image. If no delegate is alive, nothing further happens.
  auto photo = album_->loadImage(*imageUrl_);
  if (!photo) {
    plat::Log::write("error=" + photo.error().localizedDescription());
    kit::VXCommonClass::alertWithMessage(photo.error().localizedDescription(), "");
    return;
  }
  if (auto delegate = delegate_.lock()) delegate->imageButtonChoseImage(*photo);
}

}  // namespace camera
