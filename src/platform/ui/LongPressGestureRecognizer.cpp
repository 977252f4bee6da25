/*
 * Tracks one held finger: a touch down records where it started and schedules a delayed call that
 * turns a still Possible recognizer into Began. Moving further than the allowed distance while
 * Possible cancels that call and fails, later moves report Changed, and lifting the finger ends a
 * begun press or fails one released too early.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

namespace plat {

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  // A second finger fails the press at once.
  if (numberOfTouches() > 1) {
    setState(GestureState::Failed);
    return;
  }
  start_ = locationInView(nullptr);
  // The delayed call gets only a weak reference, not ownership of the recognizer.
  std::weak_ptr<GestureRecognizer> self = weak_from_this();
  timer_ = RunLoop::main().performAfter<GestureRecognizer>(duration_, self, [](GestureRecognizer& g) {
    if (g.state() == GestureState::Possible) g.setState(GestureState::Began);
  });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  if (state() == GestureState::Possible) {
    Point p = locationInView(nullptr);
    if (std::hypot(p.x - start_.x, p.y - start_.y) > movement_) {
      timer_.cancel();
      setState(GestureState::Failed);
    }
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  timer_.cancel();
  if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
  else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

}  // namespace plat
