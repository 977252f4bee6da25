/*
 * Keeps a stack of child controllers and shows the top one's view inside its own. Push, pop and
 * replacement change stack_ and the parent links first; then transition swaps the views.
 * transition adds the new view and may slide both, and in its finish step it removes the old view,
 * ends the appearance calls and tells the delegate. Until the view loads, only the stack changes,
 * and loadView then shows whatever is on top.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace plat {

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  // A null root leaves the stack empty.
  if (root) {
    root->setParentViewController(this);
    stack_.push_back(std::move(root));
  }
}

void NavigationController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setClipsToBounds(true);
  setView(v);
  // The top screen's view is sized to fill the container at load. With an empty stack the
  // container stays blank.
  if (auto* top = topViewController()) {
    auto tv = top->view();
    tv->setFrame(v->bounds());
    v->addSubview(tv);
  }
}

ViewController* NavigationController::visibleViewController() const {
  ViewController* top = topViewController();
  if (top && top->presentedViewController()) return top->presentedViewController().get();
  return top;
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated, bool forward) {
  // The same controller on both sides, including both null, means no view changes and no
  // appearance calls.
  if (from == to) return;
  if (!isViewLoaded()) return;  // shown when the view loads
  const auto& host = view();
  // Children get appearance calls only while this controller is visible. Otherwise the views still
  // swap, but the children hear nothing.
  bool visible = isVisible();
  Rect b = host->bounds();
  if (auto d = delegate(); d && to) d->willShowViewController(*this, *to, animated);
  if (visible && from) from->beginAppearanceTransition(false, animated);
  if (visible && to) to->beginAppearanceTransition(true, animated);
  std::shared_ptr<View> toView = to ? to->view() : nullptr;
  if (toView) {
    // When animated, the new view starts one width to the right going forward or to the left going
    // back. With width 320 forward it starts at x = 320 and slides to 0.
    toView->setFrame(animated ? b.offsetBy(forward ? b.width() : -b.width(), 0) : b);
    host->addSubview(toView);
  }
  // finish captures the delegate weakly and this as a raw pointer, so a pending animation keeps
  // neither alive.
  std::weak_ptr<NavigationControllerDelegate> weakDelegate = delegate_;
  auto* self = this;
  auto finish = [from, to, visible, animated, weakDelegate, self](bool) {
    if (from && from->isViewLoaded()) {
      auto* nav = from->navigationController();
      // A screen still on the stack keeps its view loaded but off screen.
      if (!nav || nav->topViewController() != from.get()) from->view()->removeFromSuperview();
    }
    if (visible && from) from->endAppearanceTransition();
    if (visible && to) to->endAppearanceTransition();
    // The controller outlives its own transition only while its screen is
    // in it; without a delegate nothing here touches it.
    if (auto d = weakDelegate.lock(); d && to && to->navigationController() == self)
      d->didShowViewController(*self, *to, animated);
  };
  if (!animated) {
    finish(true);
    return;
  }
  std::shared_ptr<View> fromView = from && from->isViewLoaded() ? from->view() : nullptr;
  // Moves the new view into place, and the old one a third of a width left going forward or a full
  // width right going back. With width 320 forward the old view ends at x = -106.7.
  View::animate(kTransitionDuration, [&] {
    if (toView) toView->setFrame(b);
    if (fromView) fromView->setFrame(b.offsetBy(forward ? -b.width() / 3 : b.width(), 0));
  }, [finish, fromView, b](bool f) {
    // The old view's frame is restored to the full bounds before finish may remove it, so a screen
    // still on the stack is in place when it returns.
    if (fromView) fromView->setFrame(b);
    finish(f);
  });
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
  // Null controllers and ones already on the stack are ignored, so a screen appears at most once.
  if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
  std::shared_ptr<ViewController> from = stack_.empty() ? nullptr : stack_.back();
  vc->setParentViewController(this);
  stack_.push_back(vc);
  transition(from, vc, animated, true);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  // The root is never popped.
  if (stack_.size() < 2) return nullptr;
  auto from = stack_.back();
  stack_.pop_back();
  transition(from, stack_.back(), animated, false);
  // The parent is cleared only after transition, so a non-animated finish still sees this as the
  // popped screen's parent; since that screen is no longer top, its view is removed.
  from->setParentViewController(nullptr);
  return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* vc,
                                                                                      bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& s) { return s.get() == vc; });
  // An unknown vc, or one already on top, pops nothing.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  // Only the last popped screen gets the transition and its appearance calls; the screens between
  // are just dropped.
  transition(popped.back(), stack_.back(), animated, false);
  for (auto& p : popped) p->setParentViewController(nullptr);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
  // An empty stack returns nothing, and with only the root left popToViewController returns an
  // empty list too.
  if (stack_.empty()) return {};
  return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
  std::shared_ptr<ViewController> from = stack_.empty() ? nullptr : stack_.back();
  // Every old controller loses its parent before the new list sets it, so a controller in both
  // lists keeps this as parent. The replacement always slides forward.
  for (auto& s : stack_) s->setParentViewController(nullptr);
  stack_ = std::move(vcs);
  for (auto& s : stack_) s->setParentViewController(this);
  transition(from, stack_.empty() ? nullptr : stack_.back(), animated, true);
}

}  // namespace plat
