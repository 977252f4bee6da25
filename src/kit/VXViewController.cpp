/*
 * Implements the base screen. On appearance it sets the background, hides the status bar and
 * applies the music rule. Navigation runs through the fade overlay on the key window. A push, pop
 * or back first records the direction in isBack_, then starts the overlay's closing animation.
 * fadeInAnimationFinshed changes the stack without animation and starts the opening animation, and
 * fadeOutAnimationFinshed removes the overlay.
 */
#include "kit/VXViewController.h"

#include "kit/VXAppDelegateServices.h"
#include "kit/VXCommonClass.h"
#include "kit/VXFadeAniView.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace kit {

VXViewController::VXViewController() = default;
VXViewController::~VXViewController() = default;

void VXViewController::loadView() {
  plat::ViewController::loadView();
  const bool tall = VXCommonClass::isTallScreen();
  // Tall screens use the taller launch image, tiled as a pattern colour. Without the image the
  // background stays as it was.
  auto image = plat::imageNamed(tall ? "Default-568h.png" : "Default.png");
  if (image) view()->setBackgroundColor(plat::Color::pattern(image));
}

void VXViewController::viewWillAppear(bool animated) {
  plat::ViewController::viewWillAppear(animated);
  plat::Application::shared().setStatusBarHidden(true, false);
}

void VXViewController::viewDidAppear(bool animated) {
  plat::ViewController::viewDidAppear(animated);
  VXAppDelegateServices* services = VXAppDelegateServices::shared();
  if (!services) return;
  // The soundOff user default pauses the music on every screen, and so does a screen that asks for
  // it. Otherwise each appearance starts playback.
  if (pausesBackgroundMusic() || plat::UserDefaults::standard().boolForKey("soundOff")) {
    services->pauseMusic();
  } else {
    services->playMusic();
  }
}

std::shared_ptr<VXFadeAniView> VXViewController::getFadeView() {
  plat::Window* window = VXCommonClass::keyWindow();
  if (!window) return nullptr;
  std::shared_ptr<VXFadeAniView> fade;
  for (const auto& sub : window->subviews()) {
    // Takes the first subview with the tag. If that subview is not a VXFadeAniView, the cast gives
    // null and a new overlay is added.
    if (sub->tag() == kFadeViewTag) {
      fade = std::dynamic_pointer_cast<VXFadeAniView>(sub);
      break;
    }
  }
  if (!fade) {
    fade = std::make_shared<VXFadeAniView>(window->bounds());
    fade->setTag(kFadeViewTag);
    window->addSubview(fade);
  }
  // Brought to the front on every call, so views added to the window since then cannot cover it.
  window->bringSubviewToFront(fade.get());
  return fade;
}

void VXViewController::pushInViewController(const std::shared_ptr<plat::ViewController>& target, bool) {
  isBack_ = false;
  if (auto fade = getFadeView()) fade->showFadeInAnimation(target);
}

void VXViewController::popToViewController(const std::shared_ptr<plat::ViewController>& target, bool) {
  isBack_ = true;
  if (auto fade = getFadeView()) fade->showFadeInAnimation(target);
}

void VXViewController::backAction() {
  isBack_ = true;
  plat::NavigationController* nav = navigationController();
  if (!nav) return;
  const auto& stack = nav->viewControllers();
  // The target is the screen just below the top, which is index 1 when three screens are on the
  // stack.
  if (stack.size() >= 2) {
    if (auto fade = getFadeView()) fade->showFadeInAnimation(stack[stack.size() - 2]);
  } else {
    nav->popViewController(true);
  }
}

void VXViewController::fadeInAnimationFinshed(const std::shared_ptr<plat::ViewController>& target) {
  if (target.get() == this) return;
  // Popping may release this screen; keep it alive until this call ends.
  auto self = weak_from_this().lock();
  auto fade = getFadeView();
  if (plat::NavigationController* nav = navigationController()) {
    if (isBack_) {
      // No animation is needed because the overlay covers the change. isBack_ is cleared so the
      // next transition defaults to forward.
      nav->popToViewController(target.get(), false);
      isBack_ = false;
    } else {
      nav->pushViewController(target, false);
    }
  }
  if (fade) fade->showFadeOutAnimation(target);
}

void VXViewController::fadeOutAnimationFinshed(const std::shared_ptr<plat::ViewController>&) {
  plat::Window* window = VXCommonClass::keyWindow();
  if (!window) return;
  for (const auto& sub : window->subviews()) {
    if (sub->tag() == kFadeViewTag) {
      sub->removeFromSuperview();
      return;
    }
  }
}

std::shared_ptr<plat::Image> VXViewController::getScreenImage() {
  plat::Window* window = VXCommonClass::keyWindow();
  if (!window) return nullptr;
  const double scale = plat::Screen::main().scale();
  // A screen scale of 0 or less falls back to 1.
  plat::Compositor compositor(window->bounds().size, scale > 0 ? scale : 1.0);
  return compositor.renderView(*window);
}

}  // namespace kit
