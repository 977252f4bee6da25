/*
 * Keeps a list of target entries, each an action with an event mask, and turns one touch sequence
 * into control events. Began starts tracking, highlights and sends touch down; moved and ended
 * test the first touch against the bounds grown by the margin; ended and cancelled stop tracking
 * before they send. The enabled, selected and highlighted setters call stateDidChange only on a
 * real change, and state() folds the three flags together.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace plat {

namespace {
constexpr double kTouchMargin = 70;
}

// Entries are not merged: adding the same target and events twice runs the action twice for each
// event.
void Control::addTarget(const void* target, Action action, unsigned events) {
  entries_.push_back({target, std::move(action), events});
}

// Clears only the given bits, from every entry when target is null, then drops entries left with
// no events; removing TouchDown from an entry for TouchDown|TouchUpInside keeps it for
// TouchUpInside.
void Control::removeTarget(const void* target, unsigned events) {
  for (auto& e : entries_)
    if (!target || e.target == target) e.events &= ~events;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e.events == 0; }),
                 entries_.end());
}

bool Control::hasActionsForEvents(unsigned events) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return (e.events & events) != 0; });
}

void Control::sendActionsForControlEvents(unsigned events) {
  // Holds the control alive while an action drops its last owner, so the control must be owned by
  // a shared_ptr.
  auto keep = shared_from_this();
  // An entry removed by an action still runs this round; one added by it waits for the next send.
  auto entries = entries_;  // actions may change the targets
  for (auto& e : entries)
    if (e.events & events) e.action(*this);
}

void Control::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  stateDidChange();
}
void Control::setSelected(bool s) {
  if (selected_ == s) return;
  selected_ = s;
  stateDidChange();
}
void Control::setHighlighted(bool h) {
  if (highlighted_ == h) return;
  highlighted_ = h;
  stateDidChange();
}

// A disabled, selected control gives Disabled|Selected, that is 2|4 = 6.
unsigned Control::state() const {
  unsigned s = kControlStateNormal;
  if (highlighted_) s |= kControlStateHighlighted;
  if (!enabled_) s |= kControlStateDisabled;
  if (selected_) s |= kControlStateSelected;
  return s;
}

View* Control::hitTest(Point p, const Event* event) {
  // A disabled control swallows nothing: touches go to what lies under it.
  if (!enabled_) return nullptr;
  return View::hitTest(p, event);
}

bool Control::insideWithMargin(Point p) const {
  // A 100 x 40 control still counts a touch at x = -70 or x = 170 as inside.
  return bounds().insetBy(-kTouchMargin, -kTouchMargin).contains(p);
}

void Control::touchesBegan(const TouchSet& touches, const Event&) {
  if (touches.empty()) return;
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(kControlEventTouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event&) {
  if (!tracking_ || touches.empty()) return;
  bool inside = insideWithMargin(touches.front()->locationInView(this));
  // Enter or Exit goes out only when the touch crosses the margin, before the highlight changes;
  // the drag event follows on every move.
  if (inside != touchInside_) sendActionsForControlEvents(inside ? kControlEventTouchDragEnter : kControlEventTouchDragExit);
  touchInside_ = inside;
  setHighlighted(inside);
  sendActionsForControlEvents(inside ? kControlEventTouchDragInside : kControlEventTouchDragOutside);
}

void Control::touchesEnded(const TouchSet& touches, const Event&) {
  if (!tracking_ || touches.empty()) return;
  bool inside = insideWithMargin(touches.front()->locationInView(this));
  // Tracking and highlight are reset before the action runs, so an action sees the control at
  // rest.
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  // Inside is judged from the final point alone, not from touchInside_.
  sendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet&, const Event&) {
  if (!tracking_) return;
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(kControlEventTouchCancel);
}

}  // namespace plat
