/*
 * Base recogniser logic: a target list, a state machine and the centroid of the tracked touches.
 * The window fills `trackedTouches` and feeds the touch calls. Subclasses move the state through
 * `setState`, which consults the delegate, tells the window and calls a copy of the targets.
 * `resetState` returns to Possible.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat {

void GestureRecognizer::addTarget(const void* target, Action action) { targets_.emplace_back(target, std::move(action)); }

void GestureRecognizer::removeTarget(const void* target) {
  // A null target removes every pair; otherwise only the pairs registered with that pointer go.
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [&](auto& t) { return !target || t.first == target; }),
                 targets_.end());
}

void GestureRecognizer::setEnabled(bool e) {
  enabled_ = e;
  // Disabling mid-gesture ends it as Cancelled, so targets see the gesture finish.
  if (!e && (state_ == GestureState::Began || state_ == GestureState::Changed)) setState(GestureState::Cancelled);
}

Point GestureRecognizer::locationInView(const View* view) const {
  if (touches_.empty()) return {};
  Point sum;
  for (const auto& t : touches_) {
    Point p = t->locationInView(view);
    sum.x += p.x;
    sum.y += p.y;
  }
  // The mean of all tracked touches: touches at (0,0) and (10,20) give (5,10).
  return {sum.x / double(touches_.size()), sum.y / double(touches_.size())};
}

Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
  return index < touches_.size() ? touches_[index]->locationInView(view) : Point{};
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
  // A gesture already under way ends as Cancelled, while one still possible fails.
  if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
  else if (state_ == GestureState::Possible) setState(GestureState::Failed);
}

void GestureRecognizer::resetState() {
  state_ = GestureState::Possible;
  reset();
}

void GestureRecognizer::setState(GestureState s) {
  if (state_ == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended)) {
    // The delegate can veto only the step out of Possible into Began or Ended. A veto leaves
    // Failed without calling targets.
    if (delegate_ && !delegate_->gestureRecognizerShouldBegin(*this)) {
      state_ = GestureState::Failed;
      return;
    }
  }
  state_ = s;
  if (s == GestureState::Began || s == GestureState::Ended) {
    if (view_)
      if (Window* w = view_->window()) w->recognizerDidRecognize(*this);
  }
  if (s == GestureState::Failed || s == GestureState::Possible) return;
  // The strong self reference and the copied list keep iteration valid if an action drops the
  // recogniser or edits its targets.
  auto keep = shared_from_this();
  auto targets = targets_;
  for (auto& [target, action] : targets) action(*this);
}

}  // namespace plat
