#pragma once
// Recognises a drag: begins once the fingers' centroid has moved 10 points,
// then reports Changed on every move and Ended on release. Translation is
// measured from where the fingers went down; velocity over the last 0.1 s.

#include <deque>

#include "platform/ui/GestureRecognizer.h"

namespace plat {

class PanGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kHysteresis = 10;

  size_t minimumNumberOfTouches() const { return minTouches_; }
  void setMinimumNumberOfTouches(size_t n) { minTouches_ = n; }
  size_t maximumNumberOfTouches() const { return maxTouches_; }
  void setMaximumNumberOfTouches(size_t n) { maxTouches_ = n; }

  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);
  // Points per second in `view`'s coordinates.
  Point velocityInView(const View* view) const;

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  void sample(double time);
  size_t minTouches_ = 1, maxTouches_ = SIZE_MAX;
  Point start_;    // window coordinates
  Point offset_;   // window-space translation adjustment from setTranslation
  std::deque<std::pair<double, Point>> samples_;
};

}  // namespace plat
