/*
 * Turns touch events into a pan's states and keeps a short window of timestamped centroid samples
 * in window space. touchesBegan fixes the start point. touchesMoved goes from Possible to Began
 * once the centroid passes kHysteresis, and then to Changed. touchesEnded ends or fails the pan.
 * Translation and velocity are read from the samples and converted into a view's coordinates only
 * when asked.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/View.h"

namespace plat {

namespace {
// A window-space vector seen in `view`'s coordinates (linear part only).
Point vectorIn(const View* view, Point v) {
  if (!view) return v;
  Point a = view->convertPointFromWindow({0, 0});
  Point b = view->convertPointFromWindow(v);
  return {b.x - a.x, b.y - a.y};
}
}  // namespace

void PanGestureRecognizer::sample(double time) {
  samples_.emplace_back(time, locationInView(nullptr));
  while (samples_.size() > 2 && time - samples_[1].first >= 0.1) samples_.pop_front();
}

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  // More fingers than the maximum fail a pan not yet begun. Once the pan has begun, the extra
  // touches are ignored.
  if (numberOfTouches() > maxTouches_) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
    return;
  }
  // A finger added mid-pan moves the centroid; keep the translation continuous.
  Point c = locationInView(nullptr);
  if (state() == GestureState::Possible && numberOfTouches() == 1) {
    start_ = c;
    offset_ = {};
  }
  // Samples restart with each new touch, so velocity is measured only from this touch on.
  samples_.clear();
  sample(event.timestamp());
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  sample(event.timestamp());
  if (numberOfTouches() < minTouches_) return;
  Point c = locationInView(nullptr);
  if (state() == GestureState::Possible) {
    // A centroid 6, 8 from the start is exactly 10 away and begins the pan; 6, 7 is 9.2 away and
    // does not.
    if (std::hypot(c.x - start_.x, c.y - start_.y) < kHysteresis) return;
    setState(GestureState::Began);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
  sample(event.timestamp());
  // While some fingers remain down, nothing changes. A release before the pan began fails it.
  if (touches.size() < numberOfTouches()) return;  // fingers remain
  if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
  else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void PanGestureRecognizer::reset() {
  samples_.clear();
  offset_ = {};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
  Point c = samples_.empty() ? start_ : samples_.back().second;
  // offset_ shifts the reported translation; with no samples, the translation is the offset alone.
  return vectorIn(view, {c.x - start_.x + offset_.x, c.y - start_.y + offset_.y});
}

void PanGestureRecognizer::setTranslation(Point t, const View* view) {
  Point current = translationInView(nullptr);
  // Convert the wanted translation to window space.
  Point unit = vectorIn(view, {1, 0}), unitY = vectorIn(view, {0, 1});
  double det = unit.x * unitY.y - unit.y * unitY.x;
  Point w = t;
  // Solves the view-to-window linear map for t by its inverse. With a null view or a degenerate
  // map, t is taken as window space. offset_ then moves so the current translation equals w.
  if (view && det != 0) w = {(t.x * unitY.y - t.y * unitY.x) / det, (unit.x * t.y - unit.y * t.x) / det};
  offset_.x += w.x - current.x;
  offset_.y += w.y - current.y;
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
  // Velocity is taken over the span from the oldest to the newest sample. Fewer than two samples,
  // or no elapsed time, give zero; 30 points over 0.1 s give 300 points per second.
  if (samples_.size() < 2) return {};
  const auto& a = samples_.front();
  const auto& b = samples_.back();
  double dt = b.first - a.first;
  if (dt <= 0) return {};
  return vectorIn(view, {(b.second.x - a.second.x) / dt, (b.second.y - a.second.y) / dt});
}

}  // namespace plat
