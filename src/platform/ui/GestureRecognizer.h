#pragma once
// Base of the gesture recognisers. The window feeds a recogniser the touches
// that hit its view (or the view's subviews) before the view gets them; the
// recogniser moves through its states and calls its actions on Began,
// Changed, Ended (recognised) and Cancelled. Once one recogniser of a touch
// recognises, the others still possible for that touch fail unless a delegate
// lets them run together, and the hit view's touches are cancelled
// (`cancelsTouchesInView`). Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Touch.h"

namespace plat {

class GestureRecognizer;
class View;

enum class GestureState : int { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) { return true; }
  virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  GestureRecognizer() = default;
  virtual ~GestureRecognizer() = default;

  // Target-action: `target` identifies the pair for removal.
  void addTarget(const void* target, Action action);
  void removeTarget(const void* target);

  GestureState state() const { return state_; }
  View* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
  GestureRecognizerDelegate* delegate() const { return delegate_; }
  void setDelegate(GestureRecognizerDelegate* d) { delegate_ = d; }

  // Centroid of the touches being tracked, in `view` (window when null).
  Point locationInView(const View* view) const;
  Point locationOfTouch(size_t index, const View* view) const;
  size_t numberOfTouches() const { return touches_.size(); }

  // Fed by the window.
  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);
  // Back to Possible once its touches are gone.
  virtual void reset() {}

  // Internal: set by View::addGestureRecognizer.
  void setView(View* v) { view_ = v; }
  // Internal: the window's bookkeeping of tracked touches.
  TouchSet& trackedTouches() { return touches_; }
  void resetState();
  // Moves to `s`: asks the delegate before beginning or recognising, calls
  // the actions, and tells the window so competing recognisers fail.
  void setState(GestureState s);
  bool isActive() const {
    return state_ == GestureState::Began || state_ == GestureState::Changed || state_ == GestureState::Ended;
  }

 private:
  std::vector<std::pair<const void*, Action>> targets_;
  GestureState state_ = GestureState::Possible;
  View* view_ = nullptr;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  GestureRecognizerDelegate* delegate_ = nullptr;
  TouchSet touches_;
};

}  // namespace plat
