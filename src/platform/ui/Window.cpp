/*
 * Turns each input frame into touches, which go first to gesture recognisers and then to views,
 * and runs a coalesced layout pass on the main loop. A finger going down is hit-tested once. Its
 * touch keeps the hit view and the recognisers of that view and its ancestors, and later phases go
 * only to those. When a recogniser recognises, rivals that share its touches fail, and if it
 * cancels touches in view, the views get touchesCancelled and hear nothing more of those touches.
 * Touches that end leave touches_ at the end of the frame, and recognisers left with no touches
 * are reset.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <set>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace plat {

Window::Window(const Rect& frame) : View(frame) {}

Window::~Window() {
  *alive_ = false;
  if (Application::shared().keyWindow() == this) Application::shared().setKeyWindow(nullptr);
  // The screens go first, while this is still whole: one that takes its
  // views out on the way (at the program's end, say) still reaches this
  // window through them, not memory the members below already gave back.
  root_.reset();
}

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
  if (root_) root_->view()->removeFromSuperview();
  root_ = std::move(vc);
  if (!root_) return;
  auto v = root_->view();
  v->setFrame(bounds());
  addSubview(v);
  // Only the key window's root is told it appears; otherwise makeKeyAndVisible does it later.
  if (isKeyWindow()) { root_->beginAppearanceTransition(true, false); root_->endAppearanceTransition(); }
}

void Window::makeKeyAndVisible() {
  bool wasKey = isKeyWindow();
  Application::shared().setKeyWindow(this);
  setHidden(false);
  // Skipped when the window is already key, so calling this twice does not make the root appear
  // twice.
  if (!wasKey && root_) { root_->beginAppearanceTransition(true, false); root_->endAppearanceTransition(); }
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

void Window::scheduleLayout() {
  // Any number of requests in one pass make one posted layout.
  if (layoutScheduled_) return;
  layoutScheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  RunLoop::main().post([this, alive] {
    auto a = alive.lock();
    if (!a || !*a) return;
    // Cleared before layout runs, so a view that asks for layout during it gets another pass.
    layoutScheduled_ = false;
    layoutIfNeeded();
  });
}

namespace {

// Views and recognisers in the order the phone visits them: the hit view's
// recognisers first, then each ancestor's.
std::vector<std::shared_ptr<GestureRecognizer>> recognizersFor(View* hit, Touch& touch) {
  std::vector<std::shared_ptr<GestureRecognizer>> out;
  // The hit view's recognisers come before its superview's: for a button in a scroll view, the
  // button's come first, then the scroll view's. Disabled recognisers, and those whose delegate
  // declines this touch, never join it.
  for (View* v = hit; v; v = v->superview())
    for (const auto& g : v->gestureRecognizers()) {
      if (!g->isEnabled()) continue;
      if (g->delegate() && !g->delegate()->gestureRecognizerShouldReceiveTouch(*g, touch)) continue;
      out.push_back(g);
    }
  return out;
}

bool sharesTouch(GestureRecognizer& a, GestureRecognizer& b) {
  for (auto& t : a.trackedTouches())
    for (auto& u : b.trackedTouches())
      if (t == u) return true;
  return false;
}

bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
  return (a.delegate() && a.delegate()->gestureRecognizerShouldRecognizeSimultaneously(a, b)) ||
         (b.delegate() && b.delegate()->gestureRecognizerShouldRecognizeSimultaneously(b, a));
}

}  // namespace

void Window::recognizerDidRecognize(GestureRecognizer& g) {
  std::set<GestureRecognizer*> seen;
  for (auto& [id, touch] : touches_) {
    for (auto& w : touch->recognizers_) {
      auto other = w.lock();
      // A recogniser reached through several touches is handled once; expired ones and g itself
      // are skipped.
      if (!other || other.get() == &g || !seen.insert(other.get()).second) continue;
      if (other->state() != GestureState::Possible) continue;
      // Only Possible rivals on a shared touch fail, unless either delegate lets both recognise
      // together.
      if (!sharesTouch(g, *other) || simultaneous(g, *other)) continue;
      other->setState(GestureState::Failed);
    }
  }
  if (!g.cancelsTouchesInView()) return;
  // The views under the recognised touches lose them.
  TouchSet toCancel;
  for (auto& t : g.trackedTouches()) {
    // A touch already cancelled for its view is not cancelled again when a recogniser recognises
    // once more.
    bool already = std::any_of(cancelledForView_.begin(), cancelledForView_.end(),
                               [&](auto& w) { return w.lock() == t; });
    if (already) continue;
    cancelledForView_.push_back(t);
    toCancel.push_back(t);
  }
  if (toCancel.empty()) return;
  Event e;
  e.timestamp_ = RunLoop::main().now();
  for (auto& [id, t] : touches_) e.touches_.push_back(t);
  deliverToViews(toCancel, TouchPhase::Cancelled, e);
}

void Window::deliverToViews(const TouchSet& touches, TouchPhase phase, const Event& event) {
  // Group by view, keeping the order of first appearance.
  std::vector<std::pair<std::shared_ptr<View>, TouchSet>> groups;
  for (auto& t : touches) {
    auto v = t->view();
    // A touch whose view is gone is dropped.
    if (!v) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](auto& g) { return g.first == v; });
    if (it == groups.end()) groups.push_back({v, {t}});
    else it->second.push_back(t);
  }
  for (auto& [v, ts] : groups) {
    switch (phase) {
      case TouchPhase::Began: v->touchesBegan(ts, event); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: v->touchesMoved(ts, event); break;
      case TouchPhase::Ended: v->touchesEnded(ts, event); break;
      case TouchPhase::Cancelled: v->touchesCancelled(ts, event); break;
    }
  }
}

void Window::sendTouches(const std::vector<TouchInput>& inputs) {
  // Holds the window through the whole frame, so a callback that drops the last other reference
  // does not destroy it mid-delivery.
  auto keepSelf = shared_from_this();
  double now = RunLoop::main().now();
  Event event;
  event.timestamp_ = now;
  std::map<TouchPhase, TouchSet> byPhase;
  for (const auto& in : inputs) {
    std::shared_ptr<Touch> t;
    if (in.phase == TouchPhase::Began) {
      auto it = touches_.find(in.finger);
      if (it != touches_.end()) continue;  // already down: ignore the repeat
      t = std::make_shared<Touch>();
      t->location_ = t->previous_ = in.location;
      t->window_ = this;
      // The view is chosen once, at touch down; later phases keep going to it wherever the finger
      // moves.
      View* hit = hitTest(in.location, nullptr);
      if (hit) {
        t->view_ = hit->weak_from_this();
        for (auto& g : recognizersFor(hit, *t)) t->recognizers_.push_back(g);
      }
      touches_[in.finger] = t;
    } else {
      auto it = touches_.find(in.finger);
      // A move or end for a finger never seen going down is ignored.
      if (it == touches_.end()) continue;
      t = it->second;
      t->previous_ = t->location_;
      t->location_ = in.location;
    }
    t->phase_ = in.phase;
    t->timestamp_ = now;
    byPhase[in.phase].push_back(t);
  }
  for (auto& [id, t] : touches_) event.touches_.push_back(t);

  // Phases go out in this fixed order whatever the input order, so in a frame where one finger
  // ends and another begins, the begin is delivered first.
  for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
    auto it = byPhase.find(phase);
    if (it == byPhase.end()) continue;
    const TouchSet& ts = it->second;
    // Recognisers first, each with its own touches of this phase.
    std::vector<std::pair<std::shared_ptr<GestureRecognizer>, TouchSet>> per;
    for (auto& t : ts)
      for (auto& w : t->recognizers_) {
        auto g = w.lock();
        if (!g) continue;
        auto pit = std::find_if(per.begin(), per.end(), [&](auto& p) { return p.first == g; });
        if (pit == per.end()) per.push_back({g, {t}});
        else pit->second.push_back(t);
      }
    for (auto& [g, gts] : per) {
      // Touches join a recogniser's tracked set on Began even if it has failed, so
      // finishRecognizers can tell when all its fingers are gone and reset it.
      if (phase == TouchPhase::Began)
        for (auto& t : gts) g->trackedTouches().push_back(t);
      GestureState s = g->state();
      // A recogniser that has failed, been cancelled or ended gets no more touches until it is
      // reset.
      if (s == GestureState::Failed || s == GestureState::Cancelled || (s == GestureState::Ended)) continue;
      switch (phase) {
        case TouchPhase::Began: g->touchesBegan(gts, event); break;
        case TouchPhase::Moved: g->touchesMoved(gts, event); break;
        case TouchPhase::Ended: g->touchesEnded(gts, event); break;
        case TouchPhase::Cancelled: g->touchesCancelled(gts, event); break;
        default: break;
      }
    }
    // Then the views, except for touches a recogniser has taken.
    TouchSet forViews;
    for (auto& t : ts) {
      bool taken = std::any_of(cancelledForView_.begin(), cancelledForView_.end(),
                               [&](auto& w) { return w.lock() == t; });
      if (!taken) forViews.push_back(t);
    }
    deliverToViews(forViews, phase, event);
    // Runs after the views have had the end, so recognisers are reset only once delivery is done.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) finishRecognizers(ts);
  }
  for (auto it = touches_.begin(); it != touches_.end();) {
    // Ended and cancelled touches are forgotten only here, after every phase, so their finger
    // numbers can begin again in the next frame.
    if (it->second->phase_ == TouchPhase::Ended || it->second->phase_ == TouchPhase::Cancelled) it = touches_.erase(it);
    else ++it;
  }
  // Entries for touches that ended or were freed go too, so the list holds only fingers still
  // down.
  cancelledForView_.erase(std::remove_if(cancelledForView_.begin(), cancelledForView_.end(),
                                         [&](auto& w) {
                                           auto t = w.lock();
                                           return !t || t->phase_ == TouchPhase::Ended ||
                                                  t->phase_ == TouchPhase::Cancelled;
                                         }),
                          cancelledForView_.end());
}

void Window::finishRecognizers(const TouchSet& ended) {
  std::vector<std::shared_ptr<GestureRecognizer>> seen;
  for (auto& t : ended)
    for (auto& w : t->recognizers_) {
      auto g = w.lock();
      if (!g || std::find(seen.begin(), seen.end(), g) != seen.end()) continue;
      seen.push_back(g);
      auto& tracked = g->trackedTouches();
      tracked.erase(std::remove_if(tracked.begin(), tracked.end(),
                                   [&](auto& x) { return std::find(ended.begin(), ended.end(), x) != ended.end(); }),
                    tracked.end());
      // A recogniser still tracking another finger keeps its state: with two fingers down, lifting
      // one leaves it as it was.
      if (!tracked.empty()) continue;
      // Its touches are gone: whatever it reached, it starts over.
      if (g->state() == GestureState::Began || g->state() == GestureState::Changed)
        g->setState(GestureState::Cancelled);
      g->resetState();
    }
}

}  // namespace plat
