/*
 * Drives the hold-to-count self-timer with three timers that all capture this object weakly
 * through `timer`. A one-shot 0.6 s hold timer calls `longpressTake`, which arms the count at 3. A
 * one-shot count-up timer is rescheduled after each step with a delay from
 * `VXCameraGeometry::countUpDelay`. A repeating 1 s countdown timer starts on release. Two digit
 * views take turns: `showDigit` prepares `nextNumber_` where `currentNumber_` stands, both are
 * animated, and then they are swapped. `stopDownCount` is the one path back to idle.
 */
#include "camera/VXSelfTimer.h"

#include <cmath>

#include "camera/VXCameraGeometry.h"
#include "camera/VXiOS7DownNumber.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace camera {

namespace {

constexpr double kDigitSize = 60;

// Orientation 4 turns the digit -90° and 3 turns it +90°; any other value leaves it upright.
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

}  // namespace

std::shared_ptr<VXSelfTimer> VXSelfTimer::create(plat::RunLoop& loop, const std::shared_ptr<plat::View>& canvas,
                                                 Host host) {
  return std::shared_ptr<VXSelfTimer>(new VXSelfTimer(loop, canvas, std::move(host)));
}

VXSelfTimer::VXSelfTimer(plat::RunLoop& loop, const std::shared_ptr<plat::View>& canvas, Host host)
    : loop_(loop), canvas_(canvas), host_(std::move(host)) {}

VXSelfTimer::~VXSelfTimer() {
  // Each of the three timers is invalidated, so none is left scheduled on the loop.
  for (auto* t : {&longpressTimer_, &upCountTimer_, &downCountTimer_}) cancel(*t);
}

void VXSelfTimer::cancel(std::shared_ptr<plat::Timer>& timer) {
  if (timer) timer->invalidate();
  timer.reset();
}

std::shared_ptr<plat::Timer> VXSelfTimer::timer(double seconds, bool repeats, void (VXSelfTimer::*step)()) {
  std::weak_ptr<VXSelfTimer> weak = weak_from_this();
  return loop_.scheduleTimer(seconds, repeats, [weak, step](plat::Timer&) {
    // Timers only hold a weak pointer, so a tick after this object is gone does nothing.
    if (auto self = weak.lock()) (self.get()->*step)();
  });
}

double VXSelfTimer::digitTop(int count) const {
  return VXCameraGeometry::digitTop(count, host_.bottomBarTop(), host_.topBarBottom());
}

void VXSelfTimer::takePhotoDown() {
  // A new touch cancels any running count and clears its digits before the hold detector starts
  // again.
  stopDownCount();
  downCountLeftTime_ = 0;
  cancel(longpressTimer_);
  // When the host reports locked, no hold timer is set, so holding never arms; a plain tap still
  // reaches `takePhoto` on the screen.
  if (!host_.locked()) longpressTimer_ = timer(0.6, false, &VXSelfTimer::longpressTake);
}

void VXSelfTimer::takePhotoUp() {
  // A release while not armed (a short tap, or a locked hold) leaves everything as it is.
  if (!downCountState_) return;
  // Letting go ends the count-up: from here the digits only count down.
  cancel(upCountTimer_);
  cancel(downCountTimer_);
  // The first step down comes one second after release and repeats every second until it reaches
  // 0.
  downCountTimer_ = timer(1.0, true, &VXSelfTimer::reduceDownCount);
}

void VXSelfTimer::longpressTake() {
  // The one-shot has already fired; dropping it keeps a later `cancel` from invalidating a spent
  // timer.
  longpressTimer_.reset();
  startDownCount();
}

void VXSelfTimer::startDownCount() {
  downCountState_ = true;
  cancel(upCountTimer_);
  downCountLeftTime_ = 3;
  // The first step up comes 0.325 s after arming; each later delay comes from `countUpDelay`.
  upCountTimer_ = timer(0.325, false, &VXSelfTimer::addDownCount);
  if (currentNumber_) currentNumber_->removeFromSuperview();
  currentNumber_.reset();
  auto canvas = canvas_.lock();
  // Without a canvas the count still runs, but `addDownCount` finds no digit and stops at 3, while
  // the countdown and `fired` still happen.
  if (!canvas) return;
  const double barTop = host_.bottomBarTop();
  // The digit starts at the bottom bar's top edge, invisible, and rises to `digitTop(3)` while
  // fading in to 0.8 over 0.1 s.
  currentNumber_ = std::make_shared<VXiOS7DownNumber>(plat::Rect(130, barTop - kDigitSize, kDigitSize, kDigitSize));
  currentNumber_->setTransform(digitTransform(host_.orientation()));
  currentNumber_->setNumber(std::to_string(downCountLeftTime_));
  currentNumber_->setAlpha(0);
  currentNumber_->setUserInteractionEnabled(false);
  canvas->addSubview(currentNumber_);
  const double top = digitTop(downCountLeftTime_);
  auto digit = currentNumber_;
  plat::View::animate(0.1, [digit, top] {
    digit->setCenter({digit->center().x, top + kDigitSize / 2});
    digit->setAlpha(0.8);
  });
}

void VXSelfTimer::showDigit(int count) {
  // Made once and then reused: after each swap the two views take turns as current and next.
  if (!nextNumber_) {
    nextNumber_ = std::make_shared<VXiOS7DownNumber>(plat::Rect(130, 0, kDigitSize, kDigitSize));
    nextNumber_->setUserInteractionEnabled(false);
    if (auto canvas = canvas_.lock()) canvas->addSubview(nextNumber_);
  }
  // The next digit copies the current one's turn and centre, so it appears in the same place
  // before both move.
  nextNumber_->setTransform(currentNumber_->transform());
  placeDigit(*nextNumber_, currentNumber_->center(), kDigitSize);
  nextNumber_->setNumber(std::to_string(count));
}

void VXSelfTimer::addDownCount() {
  upCountTimer_.reset();
  // Returning here does not reschedule, so a stopped count or a missing digit ends the count-up.
  if (!downCountState_ || !currentNumber_) return;
  const int before = downCountLeftTime_;
  downCountLeftTime_ += 1;
  // The count stops at 10: from 9 it becomes 10 and no further timer is set; from 3 it gets six
  // more steps.
  if (before < 9)
    upCountTimer_ = timer(VXCameraGeometry::countUpDelay(downCountLeftTime_), false, &VXSelfTimer::addDownCount);
  showDigit(downCountLeftTime_);
  // The new digit fades in from 0 to 0.8 while the old one fades to 0, both rising to the new
  // count's height.
  nextNumber_->setAlpha(0);
  // The outgoing digit leaves as a ring: two numerals never share the screen.
  currentNumber_->showPulse();
  const double top = digitTop(downCountLeftTime_);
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
  // After the swap the new numeral is current and the old view waits as next.
  std::swap(currentNumber_, nextNumber_);
}

void VXSelfTimer::reduceDownCount() {
  downCountLeftTime_ -= 1;
  if (downCountLeftTime_ <= 0) {
    downCountLeftTime_ = 0;
    // At 0 the repeating timer is cancelled, so the count never goes below zero.
    cancel(downCountTimer_);
  }
  if (currentNumber_) {
    showDigit(downCountLeftTime_);
    // On the way down the new numeral shows at 0.8 at once, not faded in as on the way up.
    nextNumber_->setAlpha(0.8);
    // The outgoing digit grows and fades as a ring, under the new numeral.
    currentNumber_->showPulse();
    const int count = downCountLeftTime_;
    const double top = digitTop(count);
    auto current = currentNumber_, next = nextNumber_;
    const plat::Point c = current->center();
    plat::View::animate(
        0.15,
        [current, next, top, count, c] {
          next->setCenter({next->center().x, top + kDigitSize / 2});
          // The final 0 fades out instead of staying on screen.
          if (count == 0) next->setAlpha(0);
          // The old digit keeps its centre while it grows to 100, then in a second 0.3 s stage to
          // 180 as it fades out.
          placeDigit(*current, c, 100);
          current->setAlpha(0.536);
        },
        [current, c](bool) {
          plat::View::animate(0.3, [current, c] {
            placeDigit(*current, c, 180);
            current->setAlpha(0);
          });
        });
    std::swap(currentNumber_, nextNumber_);
  }
  // `fired` is sent only while still armed, and after `stopDownCount` has already reset the timer
  // to idle.
  if (downCountLeftTime_ == 0 && downCountState_) {
    stopDownCount();
    host_.fired();
  }
}

void VXSelfTimer::stopDownCount() {
  for (auto* t : {&longpressTimer_, &upCountTimer_, &downCountTimer_}) cancel(*t);
  downCountState_ = false;
  for (auto* d : {&currentNumber_, &nextNumber_}) {
    if (*d) (*d)->removeFromSuperview();
    d->reset();
  }
  downCountLeftTime_ = 0;
}

}  // namespace camera
