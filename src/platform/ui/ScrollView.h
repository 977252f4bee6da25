#pragma once
// A view whose bounds origin is a scroll position (`contentOffset`) over a
// content area of `contentSize`. A pan drags the content; on release it
// glides to a stop (or to a page with paging), springing back inside the
// limits; `setContentOffset(…, true)` scrolls there in 0.3 s. Steps run on
// a display link on the main loop.

#include <memory>

#include "platform/ui/View.h"

namespace plat {

class DisplayLink;
class PanGestureRecognizer;
class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
 public:
  static constexpr double kAnimationDuration = 0.3;
  // Velocity kept per millisecond while gliding (the phone's normal rate).
  static constexpr double kDecelerationRate = 0.998;

  explicit ScrollView(const Rect& frame = Rect());
  ~ScrollView() override;

  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point p);
  void setContentOffset(Point p, bool animated);
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s) { contentSize_ = s; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e);
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool p) { paging_ = p; }
  void setShowsHorizontalScrollIndicator(bool) {}
  void setShowsVerticalScrollIndicator(bool) {}
  ScrollViewDelegate* delegate() const { return delegate_; }
  void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

  // Largest offset on each axis (never below zero).
  Point maxContentOffset() const;

 private:
  void handlePan();
  void step();
  void startLink();
  void stopLink();
  Point clamped(Point p) const;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<DisplayLink> link_;
  ScrollViewDelegate* delegate_ = nullptr;
  Size contentSize_;
  bool scrollEnabled_ = true, bounces_ = true, paging_ = false;
  bool dragging_ = false, decelerating_ = false, animating_ = false;
  Point dragStartOffset_;
  Point velocity_;  // points per second, in offset terms
  Point animFrom_, animTo_;
  double animStart_ = 0, lastStep_ = 0;
};

}  // namespace plat
