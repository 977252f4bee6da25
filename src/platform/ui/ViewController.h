#pragma once
// A screen: owns a root view made on first use (`loadView`, then
// `viewDidLoad`) and hears when it appears and disappears. Containers (the
// navigation controller) forward the appearance calls to their visible child.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Touch.h"

namespace plat {

class NavigationController;
class View;

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The root view; loads it on first use.
  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> v);
  // Makes the root view: a plain view over the screen bounds unless overridden.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void didReceiveMemoryWarning() {}

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }

  // The navigation controller this screen is on (or inside), if any.
  NavigationController* navigationController() const;
  ViewController* parentViewController() const { return parent_; }
  void setParentViewController(ViewController* p) { parent_ = p; }

  // Modal presentation over the whole window.
  void presentViewController(std::shared_ptr<ViewController> vc, bool animated, std::function<void()> completion = nullptr);
  void dismissViewController(bool animated, std::function<void()> completion = nullptr);
  ViewController* presentingViewController() const { return presenting_; }
  const std::shared_ptr<ViewController>& presentedViewController() const { return presented_; }

  Responder* nextResponder() const override;

  // Appearance calls; each forwards to `childForAppearance()` after its own hook.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  bool isVisible() const { return state_ == Appearance::Appeared; }

 protected:
  virtual ViewController* childForAppearance() const { return nullptr; }

 private:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  std::shared_ptr<View> view_;
  std::string title_;
  ViewController* parent_ = nullptr;
  ViewController* presenting_ = nullptr;
  std::shared_ptr<ViewController> presented_;
  Appearance state_ = Appearance::Disappeared;
  bool animatedTransition_ = false;
};

}  // namespace plat
