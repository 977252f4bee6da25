/*
 * Runs one photo capture against the host. `takePicture` checks readiness and may show the screen
 * flash first; `takePictureConfirm` locks the controls, arms the guard timer and starts the shot
 * under a fresh token; `photoArrived`, on the loop, accepts only the answer carrying the current
 * token. A success hands the image over and finishes after the flash fades or after 0.01 s. A
 * failure, or the guard firing, clears the token, flash and brightness and unlocks the controls.
 * Callbacks hold the object weakly, and the destructor cancels its delayed calls.
 */
#include "camera/VXCameraCapture.h"

#include <string>
#include <utility>

#include "camera/VXScreenFlash.h"
#include "pix/PixImage.h"
#include "platform/core/Log.h"
#include "platform/core/PendingWork.h"
#include "platform/ui/View.h"

namespace camera {

std::shared_ptr<VXCameraCapture> VXCameraCapture::create(plat::RunLoop& loop, VXCameraCaptureHost& host,
                                                         std::shared_ptr<VXScreenFlash> screenFlash) {
  // Made only through a shared_ptr because the timer, the delayed calls and the callbacks need
  // `weak_from_this`.
  return std::shared_ptr<VXCameraCapture>(new VXCameraCapture(loop, host, std::move(screenFlash)));
}

VXCameraCapture::VXCameraCapture(plat::RunLoop& loop, VXCameraCaptureHost& host, std::shared_ptr<VXScreenFlash> screenFlash)
    : loop_(loop), host_(host), screenFlash_(std::move(screenFlash)) {}

VXCameraCapture::~VXCameraCapture() {
  // Stops the guard and both delayed calls and puts the brightness back, so a capture destroyed
  // mid-flash leaves no brightened screen.
  cancelGuard();
  pendingConfirm_.cancel();
  pendingFinish_.cancel();
  restoreScreenBrightness();
}

bool VXCameraCapture::screenFlashShowing() const { return screenFlash_ && screenFlash_->isShowing(); }

std::shared_ptr<plat::View> VXCameraCapture::frontFlashView() const {
  return screenFlash_ ? screenFlash_->frontFlashView() : nullptr;
}

void VXCameraCapture::cancelGuard() {
  if (photoProtectTimer_) photoProtectTimer_->invalidate();
  photoProtectTimer_.reset();
}

void VXCameraCapture::selfTimerFired() {
  // Shoots only with the shutter enabled, outside library mode and with no capture pending;
  // `selfPortrait_` is set even if `takePicture` then refuses.
  if (host_.captureShutterEnabled() && !host_.captureFromLibrary() && !photoPending()) {
    selfPortrait_ = true;
    takePicture();
  }
}

void VXCameraCapture::takePicture() {
  if (!host_.captureCameraReady() || photoPending() || screenFlashShowing()) return;
  // When the rate gate shows its prompt, the shot is dropped rather than queued.
  if (host_.captureRateGate()) return;
  if (screenFlash_ && host_.captureWantsScreenFlash()) {
    // While the flash shows during its 0.3 s lead, `screenFlashShowing` blocks a second shutter
    // press.
    screenFlash_->show();
    pendingConfirm_ = loop_.performAfter<VXCameraCapture>(0.3, weak_from_this(),
                                                          [](VXCameraCapture& self) { self.takePictureConfirm(); });
  } else {
    takePictureConfirm();
  }
}

void VXCameraCapture::takePictureConfirm() {
  host_.captureControlsEnabled(false);
  cancelGuard();
  std::weak_ptr<VXCameraCapture> weak = weak_from_this();
  photoProtectTimer_ = loop_.scheduleTimer(kGuardSeconds, false, [weak](plat::Timer&) {
    if (auto self = weak.lock()) self->resetPhotoButtons();
  });
  // A fresh token per capture: `photoArrived` compares pointers, so an answer to an earlier
  // capture never matches.
  auto token = std::make_shared<int>(0);
  capturing_ = token;
  // Scripts wait for the photo as for network work.
  std::shared_ptr<void> work = plat::PendingWork::scope();
  plat::RunLoop* loop = &loop_;
  const bool started = host_.captureShoot(
      [weak, token, work, loop](const std::shared_ptr<pix::PixImage>& image, const std::optional<plat::Error>& error) {
        // The answer may come on any thread; posting moves it to the loop, and the captured work
        // scope stays alive until the posted task runs.
        loop->post([weak, token, work, image, error] {
          if (auto self = weak.lock()) self->photoArrived(token, image, error);
        });
      });
  // `captureShoot` never calls `shot` when it returns false, so the failure, code 1, is delivered
  // here at once.
  if (!started) photoArrived(token, nullptr, plat::Error::withDescription("VXCamera", 1, "no camera chain"));
}

void VXCameraCapture::photoArrived(const std::shared_ptr<void>& token, const std::shared_ptr<pix::PixImage>& image,
                                   const std::optional<plat::Error>& error) {
  // An answer to a capture the guard has given up on (or to an older one)
  // must not take the screen over.
  if (!token || token != capturing_) return;
  // Cleared first, so `photoPending` is already false when the host hears the result.
  capturing_.reset();
  if (error || !image || image->empty()) {
    // A failed capture leaves nothing behind: no photo, no result screen.
    plat::Log::write("Taking photo failed: " + (error ? error->localizedDescription() : std::string("no picture")));
    cancelGuard();
    removeFrontFlashView();
    restoreScreenBrightness();
    host_.captureControlsEnabled(true);
    // Without an error object, the host gets code 2, "no picture".
    host_.captureFailed(error ? *error : plat::Error::withDescription("VXCamera", 2, "no picture"));
    return;
  }
  host_.captureTaken(image);
  // With the flash up, finishing waits for its fade-out; otherwise a 0.01 s delay moves it to a
  // later loop turn.
  if (screenFlashShowing()) {
    std::weak_ptr<VXCameraCapture> weak = weak_from_this();
    screenFlash_->fadeOut([weak] {
      if (auto self = weak.lock()) self->finishTakePhoto();
    });
  } else {
    pendingFinish_ = loop_.performAfter<VXCameraCapture>(0.01, weak_from_this(),
                                                         [](VXCameraCapture& self) { self.finishTakePhoto(); });
  }
}

void VXCameraCapture::frontFlashDisappear() {
  if (screenFlash_) screenFlash_->frontFlashDisappear();
}

void VXCameraCapture::removeFrontFlashView() {
  // Also cancels a pending confirm, so a flash removed during its lead never leads to a shot.
  pendingConfirm_.cancel();
  if (screenFlash_) screenFlash_->removeFrontFlashView();
}

void VXCameraCapture::restoreScreenBrightness() {
  if (screenFlash_) screenFlash_->restoreScreenBrightness();
}

void VXCameraCapture::resetPhotoButtons() {
  photoProtectTimer_.reset();
  // In library mode the guard only clears itself; the token and the controls are left as they are.
  if (host_.captureFromLibrary()) return;
  // The capture is given up: a callback that still comes is ignored, and
  // the screen flash and its brightness must not outlive it.
  capturing_.reset();
  removeFrontFlashView();
  restoreScreenBrightness();
  host_.captureControlsEnabled(true);
  plat::Log::write("Taking photo missed callback");
}

void VXCameraCapture::finishTakePhoto() {
  // The guard stops here rather than when the photo arrives, so it also covers the flash fade-out.
  cancelGuard();
  host_.captureFinished();
}

}  // namespace camera
