/*
 * Shows a focus frame over the camera preview and moves the device's focus and exposure to where
 * the user taps. manualFocus maps the tap into the sensor's coordinates and configures the device.
 * The device's adjusting-focus observer then shows the frame at the device's point of interest,
 * zooming it in, and fades it out when adjusting ends. After the fade, if the point is not the
 * centre, a timer of kResetFocusDelay seconds calls resetFocus to return to centred continuous
 * focus. A new manual focus or reset cancels that timer. Callbacks hold the object weakly, so it
 * has to be owned by a shared_ptr, which create provides.
 */
#include "camera/VXFocusTap.h"

#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/ImageView.h"

namespace camera {

namespace {

// The focus frame's size at rest and where its zoom starts.
constexpr double kFocusSide = 60;
// The zoom starts from a 160-point square and shrinks to the 60-point resting square.
constexpr double kFocusZoomSide = 160;
constexpr double kResetFocusDelay = 3.0;
// The sensor's centre, used both as the reset target and as the test for whether a reset is due.
const plat::Point kCentreOfInterest{0.5, 0.5};

// Returns a square of the given side centred on c.
plat::Rect focusSquare(plat::Point c, double side) { return {c.x - side / 2, c.y - side / 2, side, side}; }

}  // namespace

// weak_from_this in setDevice and hideFocusAnimation only works on an object owned by a
// shared_ptr, which this guarantees.
std::shared_ptr<VXFocusTap> VXFocusTap::create(plat::RunLoop& loop, plat::View& preview) {
  return std::shared_ptr<VXFocusTap>(new VXFocusTap(loop, preview));
}

VXFocusTap::VXFocusTap(plat::RunLoop& loop, plat::View& preview) : loop_(loop), preview_(preview) {
  focusView_ = std::make_shared<plat::ImageView>(plat::imageNamed("camera_focus_frame.png"));
  // The frame starts hidden at the preview's corner; observeValueForKeyPath centres it on each
  // focus.
  focusView_->setFrame(focusSquare({kFocusSide / 2, kFocusSide / 2}, kFocusSide));
  focusView_->setHidden(true);
  focusView_->setUserInteractionEnabled(false);
  preview_.addSubview(focusView_);
}

VXFocusTap::~VXFocusTap() {
  cancelResetFocus();
  // Stops device callbacks from arriving after the object is gone.
  if (focusDevice_) focusDevice_->removeObserver(focusObserver_);
}

void VXFocusTap::setDevice(const std::shared_ptr<plat::CaptureDevice>& device) {
  if (focusDevice_) focusDevice_->removeObserver(focusObserver_);
  // Cleared before the swap so a null device leaves no stale observer id to remove later.
  focusObserver_ = 0;
  focusDevice_ = device;
  if (!focusDevice_) return;
  std::weak_ptr<VXFocusTap> weak = weak_from_this();
  // Captures a weak pointer so the device's observer list does not keep this object alive.
  focusObserver_ = focusDevice_->addObserver(plat::kCaptureDeviceAdjustingFocusKey,
                                             [weak](const std::string& key, const plat::Value& value) {
                                               if (auto self = weak.lock()) self->observeValueForKeyPath(key, value);
                                             });
}

void VXFocusTap::manualFocus(plat::Point point) {
  const std::shared_ptr<plat::CaptureDevice> device = focusDevice_;
  const plat::Size size = preview_.bounds().size;
  // A zero-sized preview would divide by zero below, so taps are ignored until the view has a
  // size.
  if (!device || size.width <= 0 || size.height <= 0) return;
  plat::Error error;
  // If the device cannot be locked, nothing is changed.
  if (!device->lockForConfiguration(&error)) return;
  // The sensor lies in landscape: its x runs down the portrait view, its y
  // from right to left.
  const plat::Point interest{point.y / size.height, 1 - point.x / size.width};
  if (device->isFocusPointOfInterestSupported()) device->setFocusPointOfInterest(interest);
  if (device->isExposurePointOfInterestSupported()) device->setExposurePointOfInterest(interest);
  if (device->isFocusModeSupported(plat::CaptureFocusMode::AutoFocus))
    device->setFocusMode(plat::CaptureFocusMode::AutoFocus);
  if (device->isExposureModeSupported(plat::CaptureExposureMode::ContinuousAutoExposure))
    device->setExposureMode(plat::CaptureExposureMode::ContinuousAutoExposure);
  else if (device->isExposureModeSupported(plat::CaptureExposureMode::AutoExpose))
    device->setExposureMode(plat::CaptureExposureMode::AutoExpose);
  device->unlockForConfiguration();
  // A reset pending from an earlier tap must not move focus back to the centre; the fade after
  // this focus schedules a new one.
  cancelResetFocus();
}

void VXFocusTap::resetFocus() {
  const std::shared_ptr<plat::CaptureDevice> device = focusDevice_;
  plat::Error error;
  // The lock is taken only when a reset is needed, so an already centred device is left untouched.
  if (device && device->focusPointOfInterest() != kCentreOfInterest && device->lockForConfiguration(&error)) {
    if (device->isFocusPointOfInterestSupported()) device->setFocusPointOfInterest(kCentreOfInterest);
    if (device->isExposurePointOfInterestSupported()) device->setExposurePointOfInterest(kCentreOfInterest);
    if (device->isFocusModeSupported(plat::CaptureFocusMode::ContinuousAutoFocus))
      device->setFocusMode(plat::CaptureFocusMode::ContinuousAutoFocus);
    else if (device->isFocusModeSupported(plat::CaptureFocusMode::AutoFocus))
      device->setFocusMode(plat::CaptureFocusMode::AutoFocus);
    if (device->isExposureModeSupported(plat::CaptureExposureMode::ContinuousAutoExposure))
      device->setExposureMode(plat::CaptureExposureMode::ContinuousAutoExposure);
    else if (device->isExposureModeSupported(plat::CaptureExposureMode::AutoExpose))
      device->setExposureMode(plat::CaptureExposureMode::AutoExpose);
    device->unlockForConfiguration();
  }
  // Runs whether or not the device changed, so a timer never outlives its reset.
  cancelResetFocus();
}

void VXFocusTap::cancelResetFocus() {
  // Invalidates the timer before dropping it so its callback cannot fire later.
  if (resetFocusTimer_) resetFocusTimer_->invalidate();
  resetFocusTimer_.reset();
}

void VXFocusTap::observeValueForKeyPath(const std::string& keyPath, const plat::Value& newValue) {
  if (keyPath != plat::kCaptureDeviceAdjustingFocusKey || !focusDevice_) return;
  if (newValue.asBool()) {
    const plat::Point interest = focusDevice_->focusPointOfInterest();
    const plat::Size size = preview_.bounds().size;
    // Inverse of the mapping in manualFocus: interest (0.25, 0.75) in a 320×480 view gives centre
    // ((1 − 0.75)·320, 0.25·480) = (80, 120), the tapped point.
    focusView_->setCenter({(1 - interest.y) * size.width, interest.x * size.height});
    showFocusAnimation();
  } else {
    hideFocusAnimation();
  }
}

void VXFocusTap::showFocusAnimation() {
  const plat::Point c = focusView_->center();
  // The frame is raised, made transparent and enlarged first, then animated to full opacity at the
  // resting size over 0.25 s.
  preview_.bringSubviewToFront(focusView_.get());
  focusView_->setAlpha(0);
  focusView_->setHidden(false);
  focusView_->setFrame(focusSquare(c, kFocusZoomSide));
  plat::View::beginAnimations("zoom frame");
  plat::View::setAnimationDuration(0.25);
  focusView_->setAlpha(1);
  focusView_->setFrame(focusSquare(c, kFocusSide));
  plat::View::commitAnimations();
}

void VXFocusTap::hideFocusAnimation() {
  // Snaps the frame to its resting size in case the zoom was still running.
  focusView_->setFrame(focusSquare(focusView_->center(), kFocusSide));
  auto focusView = focusView_;
  std::weak_ptr<VXFocusTap> weak = weak_from_this();
  // Fades the frame out over 0.4 s after a 0.5 s delay.
  plat::View::animate(
      0.4, 0.5, plat::kAnimationOptionNone, [focusView] { focusView->setAlpha(0); },
      [weak](bool) {
        auto self = weak.lock();
        // No reset is scheduled if the object is gone, the device was removed, or focus is already
        // centred.
        if (!self || !self->focusDevice_ || self->focusDevice_->focusPointOfInterest() == kCentreOfInterest) return;
        self->cancelResetFocus();
        // Any earlier timer is cancelled first, so at most one reset is pending; the timer also
        // holds the object only weakly.
        self->resetFocusTimer_ = self->loop_.scheduleTimer(kResetFocusDelay, false, [weak](plat::Timer&) {
          if (auto self = weak.lock()) self->resetFocus();
        });
      });
}

}  // namespace camera
