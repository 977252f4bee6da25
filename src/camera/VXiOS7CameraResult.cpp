// The result screen: the photo in its frame with three stars, the watermark
// stamped at most once, saving to the album with its analytics event, the
// share copy handed to sharing, and the way back to the camera. Main thread.
#include <cmath>

#include "analytics/AnalyticsEvents.h"
#include "camera/VXCameraGeometry.h"
#include "camera/VXStarView.h"
#include "camera/VXiOS7CameraController.h"
#include "camera/detail/CameraText.h"
#include "kit/VXAppDelegateServices.h"
#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "pix/PixImage.h"
#include "pix/PixImageConversion.h"
#include "pix/PixStillCamera.h"
#include "platform/core/Format.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/store/Bundle.h"
#include "platform/store/Locale.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "pose/packs/VXCardObject.h"
#include "share/ShareProgressService.h"
#include "share/SharingService.h"

namespace camera {

using detail::bundleName;
using detail::cameraText;

namespace {


// The photo's pose on the result screen before it settles: turned like the
// phone for a landscape photo, scaled to the preview's height.
plat::AffineTransform landscapePose(int orient, double previewHeight, double photoHeight) {
  if ((orient != 3 && orient != 4) || photoHeight <= 0) return plat::AffineTransform::identity();
  const double s = previewHeight / photoHeight;
  return plat::AffineTransform::scaling(s, s).concat(plat::AffineTransform::rotation(orient == 4 ? -M_PI / 2 : M_PI / 2));
}

}  // namespace

void VXiOS7CameraController::addImageFrameView() {
  const plat::Rect r = VXCameraGeometry::resultPhotoFrame(rawImage_->width(), rawImage_->height(),
                                                          kit::VXCommonClass::isTallScreen());
  if (!frameImageView_) {
    frameImageView_ = std::make_shared<plat::ImageView>(
        plat::Rect(r.x() - 15, r.y() - 15, r.width() + 30, r.height() + 30));
    frameImageView_->setImage(kit::VXBundleImage::named("share_frame.png"));
    view()->addSubview(frameImageView_);
  }
  if (!photoImageView_) {
    photoImageView_ = std::make_shared<plat::ImageView>(r);
    photoImageView_->setClipsToBounds(true);
    photoImageView_->setContentMode(plat::ContentMode::ScaleAspectFill);
    view()->addSubview(photoImageView_);
  }
  view()->bringSubviewToFront(photoImageView_.get());
}

void VXiOS7CameraController::showSharePhoto() {
  if (!rawImage_) return;
  if (groupTop_) centertop_ = groupTop_->center();
  centerbottom_ = groupBottom_->center();
  addImageFrameView();
  const int w = rawImage_->width(), h = rawImage_->height();
  photoImageView_->setImage(w <= 800 ? rawImage_
                                     : kit::VXCommonClass::resizeImage(*rawImage_, 800,
                                                                      static_cast<int>(double(h) / w * 800)));
  pixImageView_->setHidden(true);
  pixImageView_->updateFaceGate();
  const plat::AffineTransform start =
      landscapePose(takePictureOrient_, pixImageView_->frame().height(), photoImageView_->bounds().height());
  photoImageView_->setTransform(start);
  frameImageView_->setTransform(start);
  const bool landscape = takePictureOrient_ == 3 || takePictureOrient_ == 4;
  std::weak_ptr<VXiOS7CameraController> weak = weakSelf();
  plat::View::animate(
      0.25, 0, plat::kAnimationOptionCurveEaseOut,
      [this] {
        groupBottom_->setCenter({centerbottom_.x, centerbottom_.y + groupBottom_->frame().height()});
        if (groupTop_) groupTop_->setCenter({centertop_.x, -groupTop_->frame().height() / 2});
      },
      [weak, landscape](bool) {
        auto self = weak.lock();
        if (!self || !self->photoImageView_) return;
        const double s = landscape ? 0.85 : 0.8;
        const auto settled = plat::AffineTransform::scaling(s, s).concat(plat::AffineTransform::rotation(-0.0524));
        plat::View::animate(
            0.25, 0, plat::kAnimationOptionCurveEaseOut,
            [self, settled] {
              self->photoImageView_->setTransform(settled);
              self->frameImageView_->setTransform(settled);
            },
            [weak](bool) {
              auto self = weak.lock();
              if (!self) return;
              self->addStartView(3);
              self->enableAllControls(true);
              self->startPlaySound(true);
            });
      });
}

void VXiOS7CameraController::addStartView(int count) {
  // A new row for every photo: the last one was flown out and hidden.
  if (scoreView_) scoreView_->removeFromSuperview();
  const double top = photoImageView_ ? photoImageView_->frame().y() : 0;
  scoreView_ = std::make_shared<VXStarView>(plat::Rect(0, 0, 320, top + 40));
  scoreView_->setUserInteractionEnabled(false);
  view()->addSubview(scoreView_);
  scoreView_->showStarAnimation(count);
}

void VXiOS7CameraController::processWatermark() {
  if (!rawImage_) return;
  const int w = rawImage_->width(), h = rawImage_->height();
  plat::GraphicsContext gc(plat::Size{double(w), double(h)}, 1.0, /*opaque=*/true);
  gc.setInterpolationQuality(plat::InterpolationQuality::High);
  gc.setBlendMode(plat::BlendMode::Copy);
  gc.drawImage(plat::Rect(0, 0, w, h), *rawImage_);
  gc.setBlendMode(plat::BlendMode::Normal);
  if (auto mark = kit::VXBundleImage::named("camera_watermark.png"))
    gc.drawImage(VXCameraGeometry::watermarkRect(w, h, mark->size().width, mark->size().height), *mark);
  rawImage_ = gc.makeImage();
  watermarkProcessed_ = true;
}

void VXiOS7CameraController::savePhoto() {
  auto card = currentCard();
  const std::string poseId = card && card->psId() ? *card->psId() : "";
  const std::string country = plat::Locale::current().countryCode();
  plat::Dictionary parameters{{"FilterColor", plat::Value(std::to_string(settings_.filterType))},
                              {"Pose ID", plat::Value(poseId)},
                              {"Country", plat::Value(country.empty() ? "Unknown" : country)}};
  if (!imageFromLibrary_) {
    parameters["CameraPosition"] = plat::Value(cameraMode_ == VXCameraMode::Back ? "Back" : "Front");
    parameters["FlashMode"] = plat::Value(settings_.backFlashName());
  }
  analytics::analyticsEvents()->logEvent(imageFromLibrary_ ? "Edit Photo" : "Take Photo", parameters);
  if (watermarkEnable_ && !watermarkProcessed_) processWatermark();
  services_.progress->showUpdateProgress(cameraText("Saving..."));
  std::optional<plat::Error> error;
  if (!rawImage_) {
    error = plat::Error::withDescription(plat::kPhotoAlbumErrorDomain, plat::PhotoAlbumErrorWriteFailed, "no photo");
  } else {
    auto saved = services_.album->saveImage(*rawImage_);
    if (saved) lastSavedPhoto_ = *saved;
    else error = saved.error();
  }
  // The album answers later, as the phone's does.
  after(0, [error](VXiOS7CameraController& self) { self.savePhotoFinish(error); });
}

void VXiOS7CameraController::savePhotoFinish(const std::optional<plat::Error>& error) {
  if (error)
    services_.progress->updateMessage(
        plat::format(cameraText("Couldn't save photos. Please go to iOS Settings > Privacy > Photos, to allow %@ to save "
                          "photos to your library."),
                     bundleName()),
        true);
  else services_.progress->progressFinished();
}

void VXiOS7CameraController::shareToSocial() {
  if (!rawImage_) return;
  if (watermarkEnable_ && !watermarkProcessed_) processWatermark();
  if (!shareImage_) {
    const VXPixelSize size = VXCameraGeometry::shareSize(rawImage_->width(), rawImage_->height());
    if (size.width == rawImage_->width() && size.height == rawImage_->height()) {
      shareImage_ = rawImage_;
    } else {
      const int m = VXCameraGeometry::shareCropMargin(size);
      plat::GraphicsContext gc(plat::Size{double(size.width), double(size.height)}, 1.0, /*opaque=*/true);
      gc.setInterpolationQuality(plat::InterpolationQuality::High);
      gc.drawImage(plat::Rect(-m, -m, size.width + m, size.height + m), *rawImage_);
      shareImage_ = gc.makeImage();
    }
  }
  if (!services_.sharing) return;
  auto card = currentCard();
  share::SharePhoto photo;
  photo.image = shareImage_;
  photo.poseId = card && card->psId() ? *card->psId() : "";
  photo.pgpPath = pixImageView_->getPoseFilePath(poses_.cameraPoseIndex());
  photo.clipBounds = VXCameraGeometry::shareClipBounds({shareImage_->width(), shareImage_->height()});
  services_.sharing->showSharePanel(photo);
}

void VXiOS7CameraController::shareBackAction() {
  if (!photoImageView_) return;
  enableAllControls(false);
  if (scoreView_) scoreView_->hideStarAnimation();
  for (auto* bar : {&groupTop_, &groupBottom_}) {
    if (!*bar) continue;
    (*bar)->setHidden(false);
    view()->bringSubviewToFront(bar->get());
  }
  const plat::AffineTransform back =
      landscapePose(takePictureOrient_, pixImageView_->frame().height(), photoImageView_->bounds().height());
  std::weak_ptr<VXiOS7CameraController> weak = weakSelf();
  plat::View::animate(
      0.25, 0, plat::kAnimationOptionCurveEaseOut,
      [this, back] {
        photoImageView_->setTransform(back);
        frameImageView_->setTransform(back);
        pixImageView_->setAlpha(1);
        if (groupTop_) groupTop_->setCenter(centertop_);
        groupBottom_->setCenter(centerbottom_);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (self->scoreView_) self->scoreView_->removeFromSuperview();
        self->scoreView_.reset();
        if (self->frameImageView_) self->frameImageView_->removeFromSuperview();
        self->frameImageView_.reset();
        self->pixImageView_->setHidden(false);
        self->pixImageView_->updateFaceGate();
        if (self->stillCamera_) self->stillCamera_->resumeCameraCapture();
        self->after(self->slowDevice_ ? 0.1 : 0.05, [](VXiOS7CameraController& self) {
          auto photo = self.photoImageView_;
          std::weak_ptr<VXiOS7CameraController> weak = self.weakSelf();
          plat::View::animate(
              0.15, 0, plat::kAnimationOptionCurveEaseOut, [photo] { photo->setAlpha(0); },
              [weak](bool) {
                auto self = weak.lock();
                if (!self) return;
                if (self->photoImageView_) self->photoImageView_->removeFromSuperview();
                self->photoImageView_.reset();
                self->startPlaySound(false);
                self->backToCapture();
              });
        });
      });
}

void VXiOS7CameraController::backToCapture() {
  selfPortrait_ = false;
  rawImage_.reset();
  shareImage_.reset();
  watermarkProcessed_ = false;
  pixImageView_->onOrientationChanged(takeIconOrient_);
  switchFlashMode(settings_.backFlashMode, VXFlashMode::LeaveTorch);
  setShutterEnabled(true);
  enableAllControls(true);
}

void VXiOS7CameraController::confirmPhotoFromLib() {
  if (checkPoseRate()) {
    rateUsOnAppstore();
    return;
  }
  auto processed = pixImageView_->getProcessedImage();
  if (!processed || processed->empty()) {
    kit::VXCommonClass::alertWithMessage(cameraText("Couldn't take the photo. Please try again."), "");
    return;
  }
  rawImage_ = pix::imageFromPixImage(*processed);
  enableAllControls(false);
  showSharePhoto();
}

void VXiOS7CameraController::startPlaySound(bool play) {
  if (plat::UserDefaults::standard().boolForKey(kSoundOffKey)) return;
  auto* delegate = kit::VXAppDelegateServices::shared();
  if (!delegate) return;
  if (play) delegate->playMusic();
  else delegate->pauseMusic();
}

}  // namespace camera
