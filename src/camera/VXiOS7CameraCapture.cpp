// The road of one photo from the shutter to the result screen: the shutter's
// touches with the hold-to-count self-timer, the front camera's screen
// flash, the capture through the preview's filter group with its 15 s
// guard, and the hand-over. Main thread; the capture's completion comes on a
// platform queue and is posted to the main loop.
#include <cmath>

#include "camera/VXCameraGeometry.h"
#include "camera/VXiOS7CameraController.h"
#include "camera/VXiOS7DownNumber.h"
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

constexpr double kDigitSize = 60;

plat::AffineTransform digitTransform(int orient) {
  if (orient == 4) return plat::AffineTransform::rotation(-M_PI / 2);
  if (orient == 3) return plat::AffineTransform::rotation(M_PI / 2);
  return plat::AffineTransform::identity();
}

// The view's frame as if untransformed, of `size` around `center`.
void placeDigit(plat::View& digit, plat::Point center, double size) {
  digit.setBounds(plat::Rect(0, 0, size, size));
  digit.setCenter(center);
}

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
  stopDownCount();
  downCountLeftTime_ = 0;
  if (longpressTimer_) longpressTimer_->invalidate();
  longpressTimer_.reset();
  if (!checkPoseRate())
    longpressTimer_ = timer(0.6, false, [](VXiOS7CameraController& self) { self.longpressTake(); });
}

void VXiOS7CameraController::takePhoto() {
  if (downCountState_) {
    takePhotoUp();
    return;
  }
  stopDownCount();
  takePicture();
}

void VXiOS7CameraController::takePhotoUp() {
  if (!downCountState_) return;
  // Letting go ends the count-up: from here the digits only count down.
  if (upCountTimer_) upCountTimer_->invalidate();
  upCountTimer_.reset();
  if (downCountTimer_) downCountTimer_->invalidate();
  downCountTimer_ = timer(1.0, true, [](VXiOS7CameraController& self) { self.reduceDownCount(); });
}

void VXiOS7CameraController::longpressTake() {
  longpressTimer_.reset();
  startDownCount();
}

void VXiOS7CameraController::startDownCount() {
  downCountState_ = true;
  if (upCountTimer_) upCountTimer_->invalidate();
  downCountLeftTime_ = 3;
  upCountTimer_ = timer(0.325, false, [](VXiOS7CameraController& self) { self.addDownCount(); });
  if (currentNumber_) currentNumber_->removeFromSuperview();
  const double barTop = bottomBarTop();
  currentNumber_ = std::make_shared<VXiOS7DownNumber>(plat::Rect(130, barTop - kDigitSize, kDigitSize, kDigitSize));
  currentNumber_->setTransform(digitTransform(takeIconOrient_));
  currentNumber_->setNumber(std::to_string(downCountLeftTime_));
  currentNumber_->setAlpha(0);
  currentNumber_->setUserInteractionEnabled(false);
  view()->addSubview(currentNumber_);
  const double top = VXCameraGeometry::digitTop(downCountLeftTime_, barTop, topBarBottom());
  auto digit = currentNumber_;
  plat::View::animate(0.1, [digit, top] {
    digit->setCenter({digit->center().x, top + kDigitSize / 2});
    digit->setAlpha(0.8);
  });
}

void VXiOS7CameraController::showDigit(int count) {
  if (!nextNumber_) {
    nextNumber_ = std::make_shared<VXiOS7DownNumber>(plat::Rect(130, 0, kDigitSize, kDigitSize));
    nextNumber_->setUserInteractionEnabled(false);
    view()->addSubview(nextNumber_);
  }
  nextNumber_->setTransform(currentNumber_->transform());
  placeDigit(*nextNumber_, currentNumber_->center(), kDigitSize);
  nextNumber_->setNumber(std::to_string(count));
}

void VXiOS7CameraController::swapDigits() { std::swap(currentNumber_, nextNumber_); }

void VXiOS7CameraController::addDownCount() {
  upCountTimer_.reset();
  if (!downCountState_ || !currentNumber_) return;
  const int before = downCountLeftTime_;
  downCountLeftTime_ += 1;
  if (before < 9)
    upCountTimer_ = timer(VXCameraGeometry::countUpDelay(downCountLeftTime_), false,
                          [](VXiOS7CameraController& self) { self.addDownCount(); });
  showDigit(downCountLeftTime_);
  nextNumber_->setAlpha(0);
  const double top = VXCameraGeometry::digitTop(downCountLeftTime_, bottomBarTop(), topBarBottom());
  auto current = currentNumber_, next = nextNumber_;
  plat::View::animate(
      0.1,
      [current, next, top] {
        current->setCenter({current->center().x, top + kDigitSize / 2});
        current->setAlpha(0);
        next->setCenter({next->center().x, top + kDigitSize / 2});
        next->setAlpha(0.8);
      },
      nullptr);
  swapDigits();
}

void VXiOS7CameraController::reduceDownCount() {
  downCountLeftTime_ -= 1;
  if (downCountLeftTime_ <= 0) {
    downCountLeftTime_ = 0;
    if (downCountTimer_) downCountTimer_->invalidate();
    downCountTimer_.reset();
  }
  if (currentNumber_) {
    showDigit(downCountLeftTime_);
    nextNumber_->setAlpha(0.8);
    const int count = downCountLeftTime_;
    const double top = VXCameraGeometry::digitTop(count, bottomBarTop(), topBarBottom());
    auto current = currentNumber_, next = nextNumber_;
    const plat::Point c = current->center();
    plat::View::animate(
        0.15,
        [current, next, top, count, c] {
          next->setCenter({next->center().x, top + kDigitSize / 2});
          if (count == 0) next->setAlpha(0);
          placeDigit(*current, c, 100);
          current->setAlpha(0.536);
        },
        [current, c](bool) {
          plat::View::animate(0.3, [current, c] {
            placeDigit(*current, c, 180);
            current->setAlpha(0);
          });
        });
    swapDigits();
  }
  if (downCountLeftTime_ == 0 && downCountState_) {
    stopDownCount();
    const bool shutterEnabled = takePictureButton_ && takePictureButton_->isEnabled();
    if (shutterEnabled && !imageFromLibrary_ && !photoPending()) {
      selfPortrait_ = true;
      takePicture();
    }
  }
}

void VXiOS7CameraController::stopDownCount() {
  for (auto* t : {&longpressTimer_, &upCountTimer_, &downCountTimer_}) {
    if (*t) (*t)->invalidate();
    t->reset();
  }
  downCountState_ = false;
  for (auto* d : {&currentNumber_, &nextNumber_}) {
    if (*d) (*d)->removeFromSuperview();
    d->reset();
  }
  downCountLeftTime_ = 0;
}

void VXiOS7CameraController::takePicture() {
  if (!cameraReady_ || photoPending() || frontFlashView_) return;
  if (checkPoseRate()) {
    rateUsOnAppstore();
    return;
  }
  if (cameraMode_ == VXCameraMode::Front && settings_.frontFlashMode == VXFrontFlashMode::On) {
    frontFlashView_ = std::make_shared<plat::View>(view()->bounds());
    frontFlashView_->setBackgroundColor(plat::Color::white());
    frontFlashView_->setAlpha(1);
    view()->addSubview(frontFlashView_);
    screenBrightness_ = plat::Screen::main().brightness();
    brightnessRaised_ = true;
    plat::Screen::main().setBrightness(1.0);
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
  rawImage_ = upright(pix::imageFromPixImage(*image), image->orientation());
  switchFlashMode(VXFlashMode::LeaveTorch, settings_.backFlashMode);
  if (frontFlashView_) {
    if (frontFlashTimer_) frontFlashTimer_->invalidate();
    frontFlashTimer_ = timer(0.03, true, [](VXiOS7CameraController& self) { self.frontFlashDisappear(); });
  } else {
    pendingFinish_ = after(0.01, [](VXiOS7CameraController& self) { self.finishTakePhoto(); });
  }
}

void VXiOS7CameraController::frontFlashDisappear() {
  if (!frontFlashView_ || frontFlashView_->alpha() <= 1e-6) {
    removeFrontFlashView();
    if (frontFlashTimer_) frontFlashTimer_->invalidate();
    frontFlashTimer_.reset();
    restoreScreenBrightness();
    finishTakePhoto();
    return;
  }
  const double alpha = std::max(0.0, frontFlashView_->alpha() - 0.1);
  frontFlashView_->setAlpha(alpha);
  plat::Screen::main().setBrightness(screenBrightness_ + (1 - screenBrightness_) * alpha);
}

void VXiOS7CameraController::removeFrontFlashView() {
  pendingConfirm_.cancel();
  if (frontFlashTimer_) frontFlashTimer_->invalidate();
  frontFlashTimer_.reset();
  if (frontFlashView_) frontFlashView_->removeFromSuperview();
  frontFlashView_.reset();
}

void VXiOS7CameraController::restoreScreenBrightness() {
  if (!brightnessRaised_) return;
  brightnessRaised_ = false;
  plat::Screen::main().setBrightness(screenBrightness_);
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
  if (!rawImage_) return;
  showSharePhoto();
}

}  // namespace camera
