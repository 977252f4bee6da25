#pragma once
// A stack of screens; the top one's view fills the controller's view. Push
// and pop change the stack at once; with animation the new view slides in
// over 0.35 s and the appearance calls end when the slide does:
// old will-disappear, new will-appear, old did-disappear, new did-appear.
// Main thread only.

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace plat {

class NavigationController;

// Told before a screen becomes the top one and after its transition ends.
// Every method has a default that does nothing.
class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController&, ViewController&, bool animated) { (void)animated; }
  virtual void didShowViewController(NavigationController&, ViewController&, bool animated) { (void)animated; }
};

class NavigationController : public ViewController {
 public:
  static constexpr double kTransitionDuration = 0.35;

  explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated);
  ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  // The presented screen of the top one, if any, else the top one.
  ViewController* visibleViewController() const;

  void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
  // Returns the popped screen (null with one or no screens left).
  std::shared_ptr<ViewController> popViewController(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* vc, bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

  // Held weakly: the controller does not keep its delegate alive.
  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& delegate) { delegate_ = delegate; }

  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false) {
    (void)animated;
    barHidden_ = hidden;
  }

  void loadView() override;

 protected:
  ViewController* childForAppearance() const override { return topViewController(); }

 private:
  // Shows `to` in place of `from` (either may be null); `forward` slides from the right.
  void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated,
                  bool forward);
  std::vector<std::shared_ptr<ViewController>> stack_;
  bool barHidden_ = false;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace plat
