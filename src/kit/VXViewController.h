#pragma once
// Base of every screen: the launch image as background, the background-music
// rule on appearance, the star-iris page transition for pushing and popping,
// and the hooks through which the application and other subsystems talk to
// whatever screen is on top. The hooks do nothing here; screens that answer
// a message override its hook.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "platform/ui/ViewController.h"

namespace plat {
class Image;
}

namespace kit {

class VXFadeAniView;

class VXViewController : public plat::ViewController {
 public:
  // Tag of the transition overlay among the key window's subviews.
  static constexpr long kFadeViewTag = 23456;

  VXViewController();
  ~VXViewController() override;

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // The transition overlay on the key window, made if needed, in front.
  std::shared_ptr<VXFadeAniView> getFadeView();

  // Backward transition to the screen below; with fewer than two screens on
  // the stack a plain animated pop.
  virtual void backAction();
  // Backward transition to `target`; `animated` is ignored, the iris plays.
  void popToViewController(const std::shared_ptr<plat::ViewController>& target, bool animated);
  // Forward transition to `target`; `animated` is ignored, the iris plays.
  void pushInViewController(const std::shared_ptr<plat::ViewController>& target, bool animated);

  // The iris has closed: change the stack under it and open it again.
  virtual void fadeInAnimationFinshed(const std::shared_ptr<plat::ViewController>& target);
  // The iris has opened over this (new top) screen: remove the overlay.
  virtual void fadeOutAnimationFinshed(const std::shared_ptr<plat::ViewController>& target);

  // A snapshot of the key window.
  std::shared_ptr<plat::Image> getScreenImage();

  // Hooks sent to the top screen.
  virtual void ViewDidEnterBackground() {}
  virtual void ViewWillEnterForeground() {}
  virtual void ViewWillTerminate() {}
  // The store catalogue's report: nothing or an empty text on success, else a
  // message for the user.
  virtual void parseStoreXmlFinished(const std::optional<std::string>& message) { (void)message; }
  // A pack document's report: nothing or an empty text on success, else the
  // parser's error text.
  virtual void loadCardFinished(const std::optional<std::string>& message) { (void)message; }
  // A finished pack download's record ("pack", "productId", ...) or null.
  virtual void downloadPackFinished(const plat::Value& record) { (void)record; }

  // Screens that keep the background music paused while shown (the camera).
  virtual bool pausesBackgroundMusic() const { return false; }

  bool isBack() const { return isBack_; }

 private:
  bool isBack_ = false;
};

}  // namespace kit
