#pragma once
// Recognises a quick stroke in one of the allowed directions: at least 50
// points along it within 0.5 s, straying less than half as far across it.

#include "platform/ui/GestureRecognizer.h"

namespace plat {

enum SwipeDirection : unsigned {
  kSwipeDirectionRight = 1u << 0,
  kSwipeDirectionLeft = 1u << 1,
  kSwipeDirectionUp = 1u << 2,
  kSwipeDirectionDown = 1u << 3,
};

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kMinDistance = 50;
  static constexpr double kMaxDuration = 0.5;

  unsigned direction() const { return direction_; }
  void setDirection(unsigned d) { direction_ = d; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;

 private:
  void check(double time, bool final);
  unsigned direction_ = kSwipeDirectionRight;
  Point start_;
  double startTime_ = 0;
};

}  // namespace plat
