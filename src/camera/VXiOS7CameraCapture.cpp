// The camera screen's side of one photo: the shutter's touches forward to
// the self-timer, the shot and its guard to VXCameraCapture, and the
// capture asks back through VXCameraCaptureHost for the camera chain, the
// controls and where the photo goes. Main thread.
#include <cmath>

#include "camera/VXCameraCapture.h"
#include "camera/VXCameraResultScreen.h"
#include "camera/VXSelfTimer.h"
#include "camera/VXiOS7CameraController.h"
#include "camera/detail/CameraText.h"
#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "pix/PixFilterGroup.h"
#include "pix/PixImage.h"
#include "pix/PixImageConversion.h"
#include "pix/PixStillCamera.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"

namespace camera {

namespace {

// A photo taken with the phone on its side, turned upright.
std::shared_ptr<plat::Image> upright(const std::shared_ptr<plat::Image>& photo, pix::PixImageOrientation orientation) {
  // Only left and right orientations are redrawn; every other orientation returns the same image
  // object.
  if (orientation != pix::PixImageOrientation::Left && orientation != pix::PixImageOrientation::Right) return photo;
  const double w = photo->width(), h = photo->height();
  plat::GraphicsContext gc(plat::Size{w, h}, 1.0, /*opaque=*/true);
  gc.setInterpolationQuality(plat::InterpolationQuality::High);
  gc.translate(w / 2, h / 2);
  gc.rotate(orientation == pix::PixImageOrientation::Left ? -M_PI / 2 : M_PI / 2);
  // Example: a 3000×4000 photo is drawn as a 4000×3000 rect in the rotated space; after the
  // quarter turn it fills the 3000×4000 canvas, so the output keeps the input's pixel size.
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
  // The shutter's TouchUpInside comes here; while armed it counts as the release that starts the
  // countdown.
  if (downCountState()) {
    takePhotoUp();
    return;
  }
  // A tap shorter than the hold cancels the pending hold timer before shooting at once.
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

void VXiOS7CameraController::takePicture() {
  if (capture_) capture_->takePicture();
}

void VXiOS7CameraController::takePictureConfirm() {
  if (capture_) capture_->takePictureConfirm();
}

void VXiOS7CameraController::frontFlashDisappear() {
  if (capture_) capture_->frontFlashDisappear();
}

void VXiOS7CameraController::resetPhotoButtons() {
  if (capture_) capture_->resetPhotoButtons();
}

void VXiOS7CameraController::finishTakePhoto() {
  if (capture_) capture_->finishTakePhoto();
}

// Reports false while there is no capture object.
bool VXiOS7CameraController::photoPending() const { return capture_ && capture_->photoPending(); }
bool VXiOS7CameraController::selfPortrait() const { return capture_ && capture_->selfPortrait(); }

std::shared_ptr<plat::View> VXiOS7CameraController::frontFlashView() const {
  return capture_ ? capture_->frontFlashView() : nullptr;
}

bool VXiOS7CameraController::captureShutterEnabled() const {
  return takePictureButton_ && takePictureButton_->isEnabled();
}

bool VXiOS7CameraController::captureWantsScreenFlash() const {
  // The screen flash is used only by the front camera with its flash mode set to On.
  return cameraMode_ == VXCameraMode::Front && settings_.frontFlashMode == VXFrontFlashMode::On;
}

bool VXiOS7CameraController::captureRateGate() {
  // When `checkPoseRate` reports true (the same test the self-timer treats as locked), the rate
  // prompt is shown and true is returned; otherwise false.
  if (!checkPoseRate()) return false;
  rateUsOnAppstore();
  return true;
}

void VXiOS7CameraController::captureControlsEnabled(bool enabled) {
  setShutterEnabled(enabled);
  enableAllControls(enabled);
}

bool VXiOS7CameraController::captureShoot(Shot shot) {
  // The icon orientation at the moment of the shot is frozen for this photo, even if the shot then
  // fails to start.
  takePictureOrient_ = takeIconOrient_;
  pixImageView_->setTakePictureOrient(takePictureOrient_);
  auto group = pixImageView_->getFilterGroup();
  // False tells the capture that no shot began, because there is no camera or filter chain.
  if (!stillCamera_ || !group) return false;
  stillCamera_->capturePhotoAsImageProcessedUpToFilter(group, std::move(shot));
  return true;
}

void VXiOS7CameraController::captureTaken(const std::shared_ptr<pix::PixImage>& image) {
  // Pausing leaves the preview frozen on the taken picture while the result screen is built.
  if (stillCamera_) stillCamera_->pauseCameraCapture();
  result_->setRawImage(upright(pix::imageFromPixImage(*image), image->orientation()));
  // The torch is switched off after the shot; the previous mode is the remembered back flash mode.
  switchFlashMode(VXFlashMode::LeaveTorch, settings_.backFlashMode);
}

void VXiOS7CameraController::captureFailed(const plat::Error&) {
  kit::VXCommonClass::alertWithMessage(detail::cameraText("Couldn't take the photo. Please try again."), "");
}

void VXiOS7CameraController::captureFinished() {
  // Without a raw image, for example after a failed shot, the share screen is not shown.
  if (!result_->rawImage()) return;
  showSharePhoto();
}

}  // namespace camera
