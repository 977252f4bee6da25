#pragma once
// Recognises taps: the required number of fingers down and up again within
// 10 points of where they went down, repeated `numberOfTapsRequired` times
// with at most 0.35 s between one release and the next press.

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace plat {

class TapGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kAllowableMovement = 10;
  static constexpr double kMaxGap = 0.35;

  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int n) { taps_ = n; }
  int numberOfTouchesRequired() const { return touches_; }
  void setNumberOfTouchesRequired(int n) { touches_ = n; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  int taps_ = 1, touches_ = 1;
  int tapsSeen_ = 0;
  Point start_;
  DelayedCall gapTimer_;
};

}  // namespace plat
