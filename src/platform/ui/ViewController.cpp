/*
 * Loads a controller's root view on first use and tracks its appearance through four states driven
 * by paired begin and end calls. It presents or dismisses another controller modally by adding
 * that controller's view to the key window and sliding it vertically. Present and dismiss each
 * start a transition on both controllers and end those transitions once the slide finishes.
 */
#include "platform/ui/ViewController.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {
constexpr double kPresentDuration = 0.3;
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
}

const std::shared_ptr<View>& ViewController::view() {
  if (!view_) {
    loadView();
    // If an overriding loadView sets no view, a screen-sized one is supplied so the result is not
    // null; viewDidLoad runs once per load.
    if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> v) {
  // Unlinks the old view only if it still points at this controller, since another controller may
  // have claimed it.
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  view_ = std::move(v);
  if (view_) view_->setViewController(this);
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::main().bounds())); }

NavigationController* ViewController::navigationController() const {
  // The search starts at the parent, so a navigation controller never finds itself.
  for (const ViewController* p = parent_; p; p = p->parent_)
    if (auto* nav = dynamic_cast<NavigationController*>(const_cast<ViewController*>(p))) return nav;
  return nullptr;
}

Responder* ViewController::nextResponder() const {
  // The chain continues at the view's superview; a view outside any tree ends the chain.
  if (view_ && view_->superview()) return view_->superview();
  return nullptr;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  animatedTransition_ = animated;
  if (appearing) {
    // Repeated begins in the same direction are ignored, and appearing forces the view to load
    // first.
    if (state_ == Appearance::Appeared || state_ == Appearance::Appearing) return;
    view();
    state_ = Appearance::Appearing;
    viewWillAppear(animated);
  } else {
    if (state_ == Appearance::Disappeared || state_ == Appearance::Disappearing) return;
    state_ = Appearance::Disappearing;
    viewWillDisappear(animated);
  }
  // The child chosen by childForAppearance follows the same transition.
  if (auto* c = childForAppearance()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  if (state_ == Appearance::Appearing) {
    state_ = Appearance::Appeared;
    viewDidAppear(animatedTransition_);
  } else if (state_ == Appearance::Disappearing) {
    state_ = Appearance::Disappeared;
    viewDidDisappear(animatedTransition_);
  } else {
    // With no transition open, nothing is sent, not even to the child.
    return;
  }
  if (auto* c = childForAppearance()) c->endAppearanceTransition();
}

void ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion) {
  // A controller presents only one controller at a time, and without a key window nothing happens.
  if (!vc || presented_) return;
  Window* w = Application::shared().keyWindow();
  if (!w) return;
  presented_ = vc;
  vc->presenting_ = this;
  auto v = vc->view();
  Rect b = w->bounds();
  // An animated presentation starts one window height down: with bounds 0,0,320,480 the view
  // starts at y 480 and slides to 0.
  v->setFrame(animated ? b.offsetBy(0, b.height()) : b);
  beginAppearanceTransition(false, animated);
  vc->beginAppearanceTransition(true, animated);
  w->addSubview(v);
  std::weak_ptr<ViewController> self = weak_from_this();
  std::weak_ptr<ViewController> weakVc = vc;
  // Weak references keep done from holding either controller alive; it skips any that have gone
  // and still runs the completion.
  auto done = [self, weakVc, completion](bool) {
    auto s = self.lock();
    auto p = weakVc.lock();
    if (s) s->endAppearanceTransition();
    if (p) p->endAppearanceTransition();
    if (completion) completion();
  };
  if (animated) {
    // The animations block runs before animate returns, so the locals it captures by reference are
    // still live.
    View::animate(kPresentDuration, [&] { v->setFrame(b); }, done);
  } else {
    // Without animation, the end calls still wait for the next run-loop pass.
    RunLoop::main().post([done] { done(true); });
  }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  // Sent to the presented screen, it asks its presenter.
  if (!presented_ && presenting_) {
    presenting_->dismissViewController(animated, std::move(completion));
    return;
  }
  if (!presented_) return;
  auto vc = presented_;
  auto v = vc->view();
  vc->beginAppearanceTransition(false, animated);
  beginAppearanceTransition(true, animated);
  std::weak_ptr<ViewController> self = weak_from_this();
  // done holds the presented controller and its view strongly, so both survive until the slide
  // ends.
  auto done = [self, vc, v, completion](bool) {
    v->removeFromSuperview();
    vc->endAppearanceTransition();
    vc->presenting_ = nullptr;
    if (auto s = self.lock()) {
      s->presented_.reset();
      s->endAppearanceTransition();
    }
    if (completion) completion();
  };
  if (animated) {
    Rect f = v->frame();
    View::animate(kPresentDuration, [&] { v->setFrame(f.offsetBy(0, f.height())); }, done);
  } else {
    // An unanimated dismissal finishes at once, unlike an unanimated presentation.
    done(true);
  }
}

}  // namespace plat
