/*
 * Each gesture rule is a small piecewise function of plain numbers or a transform, with no state
 * kept between calls.
 */
#include "camera/VXPoseGestureMath.h"

#include <cmath>

namespace camera {

double VXPoseGestureMath::pinchScale(double s) {
  // The square-root curve meets its cap exactly: 2 × √1.44 = 2.4 at 2.88, and 2.5 shows about
  // 2.24. Below 0.3 it meets 0.24 at 0.192.
  if (s > 2.0) return s >= 2.88 ? 2.4 : 2.0 * std::sqrt(s / 2.0);
  if (s < 0.3) return s < 0.192 ? 0.24 : 0.3 * std::sqrt(s / 0.3);
  return s;
}

double VXPoseGestureMath::settledScale(double s) {
  if (s < 0.3) return 0.3;
  if (s > 2.0) return 2.0;
  return s;
}

double VXPoseGestureMath::pinchCoordinate(double x, double extent) {
  // With extent 320, −40 shows as −20 and 360 shows as 340.
  if (x < 0) return x / 2.0;
  if (x > extent) return extent + (x - extent) / 2.0;
  return x;
}

double VXPoseGestureMath::dragCoordinate(double x, double extent) {
  // −60 shows as −20, and −120 would be −40 but stops at −30.
  if (x < 0) return std::max(x / 3.0, -30.0);
  if (x > extent) return std::min(extent + (x - extent) / 3.0, extent + 30.0);
  return x;
}

VXSwipe VXPoseGestureMath::swipe(double dx, double dy, double dt) {
  if (dt < 0.05 || dt > 0.3) return VXSwipe::None;
  // Only whole points count, so a dx of 50.9 fails. At dt 0.1 s, a dx of 80 is 800 points a
  // second, and dy must stay under about 53.
  const double whole = std::trunc(dx);
  if (std::fabs(whole) < 51.0) return VXSwipe::None;
  if (!(std::fabs(whole) > 1.5 * std::fabs(dy))) return VXSwipe::None;
  if (std::fabs(whole) / dt < 400.0) return VXSwipe::None;
  return whole > 0 ? VXSwipe::Right : VXSwipe::Left;
}

double VXPoseGestureMath::meanScale(const plat::AffineTransform& t) {
  return (std::hypot(t.a, t.c) + std::hypot(t.b, t.d)) / 2.0;
}

double VXPoseGestureMath::angle(const plat::AffineTransform& t) { return std::atan2(t.b, t.a); }

VXPosePlacement VXPoseGestureMath::placement(plat::Point center, const plat::AffineTransform& t, plat::Size viewSize,
                                             plat::Size documentSize) {
  VXPosePlacement p;
  // A zero-sized view gives 0.5 instead of dividing by zero.
  p.center = {viewSize.width > 0 ? center.x / viewSize.width : 0.5,
              viewSize.height > 0 ? center.y / viewSize.height : 0.5};
  p.scaleWidth = std::hypot(t.a, t.c) * documentSize.width;
  p.scaleHeight = std::hypot(t.b, t.d) * documentSize.height;
  p.angle = angle(t);
  return p;
}

double VXPoseGestureMath::easing(int tick) {
  const double t = tick / 4.0;
  // Tick 0 gives 0, tick 2 gives 0.625 and tick 4 gives 1.
  return (t + 1.0 - (1.0 - t) * (1.0 - t)) / 2.0;
}

}  // namespace camera
