// The road of one photo from the shutter to the result screen: the shutter's
// touches with the hold-to-count self-timer, the front camera's screen
// flash, the capture through the preview's filter group with its 15 s
// guard, and the hand-over. Main thread; the capture's completion comes on a
// platform queue and is posted to the main loop.
#include <cmath>

#include "camera/VXCameraResultScreen.h"
#include "camera/VXScreenFlash.h"
#include "camera/VXSelfTimer.h"
#include "camera/VXiOS7CameraController.h"
#include "camera/detail/CameraText.h"
#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "pix/PixFilterGroup.h"
#include "pix/PixImage.h"
#include "pix/PixImageConversion.h"
#include "pix/PixStillCamera.h"
#include "platform/core/Log.h"
#include "platform/core/PendingWork.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Screen.h"

namespace camera {

namespace {

// A photo taken with the phone on its side, turned upright.
std::shared_ptr<plat::Image> upright(const std::shared_ptr<plat::Image>& photo, pix::PixImageOrientation orientation) {
  if (orientation != pix::PixImageOrientation::Left && orientation != pix::PixImageOrientation::Right) return photo;
  const double w = photo->width(), h = photo->height();
  plat::GraphicsContext gc(plat::Size{w, h}, 1.0, /*opaque=*/true);
  gc.setInterpolationQuality(plat::InterpolationQuality::High);
  gc.translate(w / 2, h / 2);
  gc.rotate(orientation == pix::PixImageOrientation::Left ? -M_PI / 2 : M_PI / 2);
  gc.scale(h / w, w / h);
  gc.drawImage(plat::Rect(-w / 2, -h / 2, w, h), *photo);
  return gc.makeImage();
}

}  // namespace

void VXiOS7CameraController::setShutterEnabled(bool enabled) {
  if (takePictureButton_) takePictureButton_->setEnabled(enabled);
}

void VXiOS7CameraController::takePhotoDown() {
  if (selfTimer_) selfTimer_->takePhotoDown();
}

void VXiOS7CameraController::takePhoto() {
  if (downCountState()) {
    takePhotoUp();
    return;
  }
  stopDownCount();
  takePicture();
}

void VXiOS7CameraController::takePhotoUp() {
  if (selfTimer_) selfTimer_->takePhotoUp();
}

void VXiOS7CameraController::longpressTake() {
  if (selfTimer_) selfTimer_->longpressTake();
}

void VXiOS7CameraController::startDownCount() {
  if (selfTimer_) selfTimer_->startDownCount();
}

void VXiOS7CameraController::addDownCount() {
  if (selfTimer_) selfTimer_->addDownCount();
}

void VXiOS7CameraController::reduceDownCount() {
  if (selfTimer_) selfTimer_->reduceDownCount();
}

void VXiOS7CameraController::stopDownCount() {
  if (selfTimer_) selfTimer_->stopDownCount();
}

// The countdown ended: it shoots only where a tap on the shutter could.
void VXiOS7CameraController::selfTimerFired() {
  const bool shutterEnabled = takePictureButton_ && takePictureButton_->isEnabled();
  if (shutterEnabled && !imageFromLibrary_ && !photoPending()) {
    selfPortrait_ = true;
    takePicture();
  }
}

void VXiOS7CameraController::takePicture() {
  if (!cameraReady_ || photoPending() || (screenFlash_ && screenFlash_->isShowing())) return;
  if (checkPoseRate()) {
    rateUsOnAppstore();
    return;
  }
  if (cameraMode_ == VXCameraMode::Front && settings_.frontFlashMode == VXFrontFlashMode::On && screenFlash_) {
    screenFlash_->show();
    pendingConfirm_ = after(0.3, [](VXiOS7CameraController& self) { self.takePictureConfirm(); });
  } else {
    takePictureConfirm();
  }
}

void VXiOS7CameraController::takePictureConfirm() {
  setShutterEnabled(false);
  enableAllControls(false);
  if (photoProtectTimer_) photoProtectTimer_->invalidate();
  photoProtectTimer_ = timer(15.0, false, [](VXiOS7CameraController& self) { self.resetPhotoButtons(); });
  takePictureOrient_ = takeIconOrient_;
  pixImageView_->setTakePictureOrient(takePictureOrient_);
  auto token = std::make_shared<int>(0);
  capturing_ = token;
  auto group = pixImageView_->getFilterGroup();
  if (!stillCamera_ || !group) {
    photoArrived(token, nullptr, plat::Error::withDescription("VXCamera", 1, "no camera chain"));
    return;
  }
  std::weak_ptr<VXiOS7CameraController> weak = weakSelf();
  // Scripts wait for the photo as for network work.
  std::shared_ptr<void> work = plat::PendingWork::scope();
  stillCamera_->capturePhotoAsImageProcessedUpToFilter(
      group, [weak, token, work](const std::shared_ptr<pix::PixImage>& image, const std::optional<plat::Error>& error) {
        plat::RunLoop::main().post([weak, token, work, image, error] {
          if (auto self = weak.lock()) self->photoArrived(token, image, error);
        });
      });
}

void VXiOS7CameraController::photoArrived(const std::shared_ptr<void>& token, const std::shared_ptr<pix::PixImage>& image,
                                          const std::optional<plat::Error>& error) {
  // An answer to a capture the guard has given up on (or to an older one)
  // must not take the screen over.
  if (!token || token != capturing_) return;
  capturing_.reset();
  if (error || !image || image->empty()) {
    // A failed capture leaves nothing behind: no photo, no result screen.
    plat::Log::write("Taking photo failed: " + (error ? error->localizedDescription() : std::string("no picture")));
    if (photoProtectTimer_) photoProtectTimer_->invalidate();
    photoProtectTimer_.reset();
    removeFrontFlashView();
    restoreScreenBrightness();
    setShutterEnabled(true);
    enableAllControls(true);
    kit::VXCommonClass::alertWithMessage(
        detail::cameraText("Couldn't take the photo. Please try again."), "");
    return;
  }
  if (stillCamera_) stillCamera_->pauseCameraCapture();
  result_->setRawImage(upright(pix::imageFromPixImage(*image), image->orientation()));
  switchFlashMode(VXFlashMode::LeaveTorch, settings_.backFlashMode);
  if (screenFlash_ && screenFlash_->isShowing()) {
    std::weak_ptr<VXiOS7CameraController> weak = weakSelf();
    screenFlash_->fadeOut([weak] {
      if (auto self = weak.lock()) self->finishTakePhoto();
    });
  } else {
    pendingFinish_ = after(0.01, [](VXiOS7CameraController& self) { self.finishTakePhoto(); });
  }
}

void VXiOS7CameraController::frontFlashDisappear() {
  if (screenFlash_) screenFlash_->frontFlashDisappear();
}

void VXiOS7CameraController::removeFrontFlashView() {
  pendingConfirm_.cancel();
  if (screenFlash_) screenFlash_->removeFrontFlashView();
}

void VXiOS7CameraController::restoreScreenBrightness() {
  if (screenFlash_) screenFlash_->restoreScreenBrightness();
}

void VXiOS7CameraController::resetPhotoButtons() {
  photoProtectTimer_.reset();
  if (imageFromLibrary_) return;
  // The capture is given up: a callback that still comes is ignored, and
  // the screen flash and its brightness must not outlive it.
  capturing_.reset();
  removeFrontFlashView();
  restoreScreenBrightness();
  setShutterEnabled(true);
  enableAllControls(true);
  plat::Log::write("Taking photo missed callback");
}

void VXiOS7CameraController::finishTakePhoto() {
  if (photoProtectTimer_) photoProtectTimer_->invalidate();
  photoProtectTimer_.reset();
  if (!result_->rawImage()) return;
  showSharePhoto();
}

}  // namespace camera
