#pragma once
// Recognises a finger held still (within 10 points) for `minimumPressDuration`
// seconds: Began when the time is up, Changed on moves, Ended on release.

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace plat {

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  double minimumPressDuration() const { return duration_; }
  void setMinimumPressDuration(double d) { duration_ = d; }
  double allowableMovement() const { return movement_; }
  void setAllowableMovement(double m) { movement_ = m; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override { timer_.cancel(); }

 private:
  double duration_ = 0.5, movement_ = 10;
  Point start_;
  DelayedCall timer_;
};

}  // namespace plat
