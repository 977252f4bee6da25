#pragma once
// A view that turns touches into control events (touch down, up inside,
// up outside, cancel, value changed) and sends them to its targets. A touch
// counts as inside while it stays within 70 points of the bounds, as on the phone.

#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace plat {

enum ControlEvents : unsigned {
  kControlEventTouchDown = 1u << 0,
  kControlEventTouchDownRepeat = 1u << 1,
  kControlEventTouchDragInside = 1u << 2,
  kControlEventTouchDragOutside = 1u << 3,
  kControlEventTouchDragEnter = 1u << 4,
  kControlEventTouchDragExit = 1u << 5,
  kControlEventTouchUpInside = 1u << 6,
  kControlEventTouchUpOutside = 1u << 7,
  kControlEventTouchCancel = 1u << 8,
  kControlEventValueChanged = 1u << 12,
  kControlEventAllTouchEvents = 0x0FFFu,
  kControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned {
  kControlStateNormal = 0,
  kControlStateHighlighted = 1u << 0,
  kControlStateDisabled = 1u << 1,
  kControlStateSelected = 1u << 2,
};

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  explicit Control(const Rect& frame = Rect()) : View(frame) {}

  // `target` identifies the entry for removal (null removes all for the events).
  void addTarget(const void* target, Action action, unsigned events);
  void removeTarget(const void* target, unsigned events);
  bool hasActionsForEvents(unsigned events) const;
  virtual void sendActionsForControlEvents(unsigned events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h);
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  View* hitTest(Point p, const Event* event) override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  virtual void stateDidChange() { setNeedsDisplay(); }

 private:
  bool insideWithMargin(Point p) const;
  struct Entry {
    const void* target;
    Action action;
    unsigned events;
  };
  std::vector<Entry> entries_;
  bool enabled_ = true, selected_ = false, highlighted_ = false;
  bool tracking_ = false, touchInside_ = false;
};

}  // namespace plat
