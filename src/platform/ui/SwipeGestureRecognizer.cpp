/*
 * Records the press point and time, then on each move and on release tests each allowed direction
 * for a long, straight enough stroke. The first direction that passes ends the gesture; a release
 * without a pass fails it.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace plat {

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  // The start point is in window coordinates, the same space that check reads.
  start_ = locationInView(nullptr);
  startTime_ = event.timestamp();
}

void SwipeGestureRecognizer::check(double time, bool final) {
  // Only a still-possible gesture is judged, so a stroke decides at most once.
  if (state() != GestureState::Possible) return;
  if (time - startTime_ > kMaxDuration) {
    setState(GestureState::Failed);
    return;
  }
  Point p = locationInView(nullptr);
  double dx = p.x - start_.x, dy = p.y - start_.y;
  auto along = [&](unsigned d) -> std::pair<double, double> {
    switch (d) {
      case kSwipeDirectionRight: return {dx, std::fabs(dy)};
      case kSwipeDirectionLeft: return {-dx, std::fabs(dy)};
      case kSwipeDirectionUp: return {-dy, std::fabs(dx)};
      default: return {dy, std::fabs(dx)};
    }
  };
  for (unsigned d : {kSwipeDirectionRight, kSwipeDirectionLeft, kSwipeDirectionUp, kSwipeDirectionDown}) {
    if (!(direction_ & d)) continue;
    auto [len, across] = along(d);
    // For example, dx 60 and dy 20 pass for right, since 60 ≥ 50 and 20 < 30.
    if (len >= kMinDistance && across < len / 2) {
      setState(GestureState::Ended);
      return;
    }
  }
  // Moves that are not yet far enough keep the gesture possible; only the release fails it.
  if (final) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) { check(event.timestamp(), false); }
void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event& event) { check(event.timestamp(), true); }

}  // namespace plat
