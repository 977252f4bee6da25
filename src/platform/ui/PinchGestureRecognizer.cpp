/*
 * One two-finger tracker serves both pinch and rotation. touchesBegan records the starting
 * distance and angle. touchesMoved turns each position into the subclass's measure and velocity,
 * moving from Possible to Began past the threshold and then to Changed. A lifted finger ends the
 * gesture or fails it.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

namespace plat {

void TwoFingerGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  if (numberOfTouches() > 2) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
    return;
  }
  // The start is taken once, when the second finger lands; tracking_ keeps later touches from
  // resetting it.
  if (numberOfTouches() == 2 && !tracking_) {
    Point a = locationOfTouch(0, nullptr), b = locationOfTouch(1, nullptr);
    startDistance_ = std::hypot(b.x - a.x, b.y - a.y);
    startAngle_ = std::atan2(b.y - a.y, b.x - a.x);
    currentDistance_ = startDistance_;
    currentAngle_ = startAngle_;
    tracking_ = true;
    lastValue_ = measure(startDistance_, startAngle_);
    lastTime_ = event.timestamp();
  }
}

void TwoFingerGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  // A zero starting distance, with both fingers on one point, is skipped, because the pinch
  // measure divides by it.
  if (!tracking_ || numberOfTouches() < 2 || startDistance_ <= 0) return;
  Point a = locationOfTouch(0, nullptr), b = locationOfTouch(1, nullptr);
  currentDistance_ = std::hypot(b.x - a.x, b.y - a.y);
  currentAngle_ = std::atan2(b.y - a.y, b.x - a.x);
  double v = measure(currentDistance_, currentAngle_);
  double dt = event.timestamp() - lastTime_;
  if (dt > 0) velocity_ = (v - lastValue_) / dt;
  lastValue_ = v;
  lastTime_ = event.timestamp();
  if (state() == GestureState::Possible) {
    if (!pastThreshold(v)) return;
    store(v);
    setState(GestureState::Began);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    store(v);
    setState(GestureState::Changed);
  }
}

void TwoFingerGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  // Lifting either finger ends the gesture.
  tracking_ = false;
  if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
  else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void TwoFingerGestureRecognizer::reset() {
  tracking_ = false;
  velocity_ = 0;
}

double PinchGestureRecognizer::measure(double distance, double) const { return distance / startDistance_; }
// The threshold is eight points of change in finger distance. From 100 apart, 109 gives 0.09 x 100
// = 9, and the gesture begins.
bool PinchGestureRecognizer::pastThreshold(double v) const { return std::fabs(v - 1.0) * startDistance_ > 8; }
void PinchGestureRecognizer::store(double v) { scale_ = v; }

void PinchGestureRecognizer::setScale(double s) {
  // Rebasing the start makes the current distance read as s. At 150 apart, s = 1 sets the start to
  // 150.
  if (s > 0 && currentDistance_ > 0) startDistance_ = currentDistance_ / s;
  scale_ = s;
}

void RotationGestureRecognizer::setRotation(double r) {
  startAngle_ = currentAngle_ - r;
  rotation_ = r;
}

double RotationGestureRecognizer::measure(double, double angle) const {
  // The angle is wrapped into -pi..pi, so crossing the atan2 seam reads as a small turn. A start
  // of 3.0 and a current angle of -3.0 give -6.0 + 2pi, about 0.28.
  double d = angle - startAngle_;
  while (d > M_PI) d -= 2 * M_PI;
  while (d < -M_PI) d += 2 * M_PI;
  return d;
}
bool RotationGestureRecognizer::pastThreshold(double v) const { return std::fabs(v) > 0.07; }

}  // namespace plat
