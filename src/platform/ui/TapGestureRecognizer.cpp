#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace plat {

void TapGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  gapTimer_.cancel();
  if (numberOfTouches() > size_t(touches_)) {
    setState(GestureState::Failed);
    return;
  }
  if (tapsSeen_ == 0) start_ = locationInView(nullptr);
}

void TapGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  Point p = locationInView(nullptr);
  if (std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
  // All required fingers must lift together; the window removes them after this call.
  if (numberOfTouches() != size_t(touches_) || touches.size() != numberOfTouches()) {
    if (numberOfTouches() < size_t(touches_)) setState(GestureState::Failed);
    return;
  }
  Point p = locationInView(nullptr);
  if (std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement) {
    setState(GestureState::Failed);
    return;
  }
  if (++tapsSeen_ >= taps_) {
    setState(GestureState::Ended);
    return;
  }
  // Waits for the next tap; the window keeps a recogniser whose touches are
  // gone in place only if it is still possible, so keep it possible.
  std::weak_ptr<GestureRecognizer> self = weak_from_this();
  gapTimer_ = RunLoop::main().performAfter<GestureRecognizer>(kMaxGap, self, [](GestureRecognizer& g) {
    g.setState(GestureState::Failed);
    g.resetState();
  });
}

void TapGestureRecognizer::reset() {
  if (state() == GestureState::Possible && tapsSeen_ > 0 && tapsSeen_ < taps_ && gapTimer_.isPending()) return;
  gapTimer_.cancel();
  tapsSeen_ = 0;
}

}  // namespace plat
