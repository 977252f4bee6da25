#pragma once
// One finger on the screen and the event that carries the fingers. Touch
// locations are kept in window coordinates and converted on request.

#include <memory>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace plat {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase : int { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
 public:
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;
  double timestamp() const { return timestamp_; }
  TouchPhase phase() const { return phase_; }
  int tapCount() const { return tapCount_; }
  // The view hit when the touch began (null once that view is gone).
  std::shared_ptr<View> view() const { return view_.lock(); }
  Window* window() const { return window_; }
  const std::vector<std::weak_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

 private:
  friend class Window;
  Point location_, previous_;
  double timestamp_ = 0;
  TouchPhase phase_ = TouchPhase::Began;
  int tapCount_ = 1;
  std::weak_ptr<View> view_;
  Window* window_ = nullptr;
  std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

class Event {
 public:
  double timestamp() const { return timestamp_; }
  const TouchSet& allTouches() const { return touches_; }
  TouchSet touchesForView(const View* view) const;

 private:
  friend class Window;
  double timestamp_ = 0;
  TouchSet touches_;
};

// Receives touches; views pass what they do not handle to the next responder.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual Responder* nextResponder() const { return nullptr; }
  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);
};

}  // namespace plat
