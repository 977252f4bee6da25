#pragma once
// The root of a view tree on the screen. It turns raw finger input (from the
// SDL window, the headless script or a test) into touches: hit tests where a
// finger goes down, feeds the gesture recognisers of the hit view and its
// ancestors, then the view itself. It also runs the layout pass. Main thread only.

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace plat {

class ViewController;

// One finger's state in one input frame, in window points.
struct TouchInput {
  int finger = 0;
  Point location;
  TouchPhase phase = TouchPhase::Began;
};

class Window : public View {
 public:
  explicit Window(const Rect& frame = Rect());
  ~Window() override;

  Window* window() const override { return const_cast<Window*>(this); }

  const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
  // Shows the controller's view filling the window.
  void setRootViewController(std::shared_ptr<ViewController> vc);
  // Makes this the application's key window and shows it.
  void makeKeyAndVisible();
  bool isKeyWindow() const;

  // Delivers one input frame; the timestamp is the main loop's now.
  void sendTouches(const std::vector<TouchInput>& inputs);
  // Fingers currently down.
  size_t activeTouchCount() const { return touches_.size(); }

  // Runs layoutSubviews where needed, at the end of the current loop pass.
  void scheduleLayout();
  // Internal: a recogniser began or recognised.
  void recognizerDidRecognize(GestureRecognizer& g);

 private:
  void deliverToViews(const TouchSet& touches, TouchPhase phase, const Event& event);
  void finishRecognizers(const TouchSet& ended);
  std::shared_ptr<ViewController> root_;
  std::map<int, std::shared_ptr<Touch>> touches_;
  // Touches whose view has been sent touchesCancelled because a recogniser took them.
  std::vector<std::weak_ptr<Touch>> cancelledForView_;
  bool layoutScheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plat
