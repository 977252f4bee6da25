#pragma once
// A horizontally scrolling row of item views from a data source, each placed
// with a 3-D layer transform that depends on its distance from the centre.
// Drags glide on with momentum, bounce past the ends and settle on whole
// items; taps select (and centre) an item; single items can be inserted,
// removed and reloaded with animation. Only the slots around the current
// item hold views.
//
// Each item view sits in a container view that carries the tap recogniser
// and the transform; the item view is the container's subview 0.
//
// Main thread only. Animation steps run from a display link on the main run
// loop that exists only while something moves.

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "kit/CarouselDataSource.h"
#include "kit/CarouselDelegate.h"
#include "kit/CarouselMath.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace plat {
class DisplayLink;
class PanGestureRecognizer;
}  // namespace plat

namespace kit {

enum CarouselType : int {
  CarouselTypeLinear = 0,
  CarouselTypeRotary,
  CarouselTypeInvertedRotary,
  CarouselTypeCylinder,
  CarouselTypeInvertedCylinder,
  CarouselTypeTiltedFlow,
  CarouselTypeTiltedFlowToggle,
  CarouselTypeCustom,
};

class Carousel : public plat::View, public plat::GestureRecognizerDelegate {
 public:
  // "No such index" for index look-ups (placeholder slots use negative indexes).
  static constexpr int kNotFound = std::numeric_limits<int>::max();

  explicit Carousel(const plat::Rect& frame = plat::Rect());
  ~Carousel() override;

  CarouselDataSource* dataSource() const { return dataSource_; }
  void setDataSource(CarouselDataSource* dataSource);
  CarouselDelegate* delegate() const { return delegate_; }
  void setDelegate(CarouselDelegate* delegate);
  int type() const { return type_; }
  void setType(int type);
  double perspective() const { return perspective_; }
  void setPerspective(double p) { perspective_ = p; }
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double r) { decelerationRate_ = r; }
  double scrollSpeed() const { return scrollSpeed_; }
  void setScrollSpeed(double s) { scrollSpeed_ = s; }
  double bounceDistance() const { return bounceDistance_; }
  void setBounceDistance(double d) { bounceDistance_ = d; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e) { scrollEnabled_ = e; }
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  double scrollOffset() const { return scrollOffset_; }
  void setScrollOffset(double o) { scrollOffset_ = o; }
  double offsetMultiplier() const { return offsetMultiplier_; }
  void setOffsetMultiplier(double m) { offsetMultiplier_ = m; }
  plat::Size contentOffset() const { return contentOffset_; }
  void setContentOffset(plat::Size offset);
  plat::Size viewpointOffset() const { return viewpointOffset_; }
  void setViewpointOffset(plat::Size offset);
  int numberOfItems() const { return numberOfItems_; }
  int numberOfPlaceholders() const { return numberOfPlaceholders_; }
  int currentItemIndex() const;
  std::shared_ptr<plat::View> currentItemView() const;
  std::vector<int> indexesForVisibleItems() const;
  int numberOfVisibleItems() const { return numberOfVisibleItems_; }
  void setNumberOfVisibleItems(int n);
  std::set<std::shared_ptr<plat::View>> visibleViews() const;
  std::vector<std::shared_ptr<plat::View>> visibleItemViews() const;
  double itemWidth() const { return itemWidth_; }
  const std::shared_ptr<plat::View>& contentView() const { return contentView_; }
  double toggle() const { return toggle_; }
  bool stopAtItemBoundary() const { return stopAtItemBoundary_; }
  void setStopAtItemBoundary(bool s) { stopAtItemBoundary_ = s; }
  bool scrollToItemBoundary() const { return scrollToItemBoundary_; }
  void setScrollToItemBoundary(bool s) { scrollToItemBoundary_ = s; }
  bool centerItemWhenSelected() const { return centerItemWhenSelected_; }
  void setCenterItemWhenSelected(bool c) { centerItemWhenSelected_ = c; }

  // Scroll state, for subclasses and tests.
  bool isScrolling() const { return scrolling_; }
  bool isDecelerating() const { return decelerating_; }
  bool isDragging() const { return dragging_; }
  bool isAnimating() const { return displayLink_ != nullptr; }

  // Item views.
  std::shared_ptr<plat::View> itemViewAtIndex(int index) const;
  std::vector<std::shared_ptr<plat::View>> getSubViews() const;
  int indexOfItemView(const plat::View* view) const;
  int indexOfView(const plat::View* view) const;
  // The index of `view` or of the nearest ancestor that is an item view.
  int viewOrSuperviewIndex(const plat::View* view) const;

  // Layout.
  void reloadData();
  void layoutSubviews() override;
  void layOutItemViews();
  void loadUnloadViews();
  void transformItemViews();
  void depthSortViews();
  plat::Transform3D transformForItemView(plat::View& view, double offset) const;
  double offsetForIndex(int index) const;

  // Positions.
  int clampedIndex(int index) const;
  double clampedOffset(double offset) const;
  int minScrollDistanceFromIndex(int fromIndex, int toIndex) const;
  double minScrollDistanceFromOffset(double fromOffset, double toOffset) const;

  // Scrolling. Animated means 0.4 s.
  void scrollByNumberOfItems(int count, double duration);
  void scrollToItemAtIndex(int index, double duration);
  void scrollToItemAtIndex(int index, bool animated);
  void stopScroll();
  // A tap during a scroll: stops it and lands, unanimated, on the tapped
  // item. Answers that item's index, or kNotFound when the tap hit none.
  int stopScrollOnTappedItem(plat::GestureRecognizer& recognizer);

  // Item edits.
  void removeItemAtIndex(int index, bool animated);
  void insertItemAtIndex(int index, bool animated);
  void reloadItemAtIndex(int index, bool animated);

  void didMoveToSuperview() override;

  // Touch handling (the recognisers' delegate and actions).
  bool gestureRecognizerShouldBegin(plat::GestureRecognizer& recognizer) override;
  bool gestureRecognizerShouldReceiveTouch(plat::GestureRecognizer& recognizer, plat::Touch& touch) override;
  // Selects the tapped item; subclasses add their own handling.
  virtual void didTap(plat::GestureRecognizer& recognizer);
  void didPan(plat::GestureRecognizer& recognizer);

  // One animation frame (run by the frame timer).
  void step();

 protected:
  std::shared_ptr<plat::View> loadViewAtIndex(int index, const std::shared_ptr<plat::View>& container = nullptr);

 private:
  CarouselMetrics metrics() const { return {numberOfItems_, itemWidth_, shouldWrap_}; }
  std::shared_ptr<plat::View> containView(const std::shared_ptr<plat::View>& view);
  std::shared_ptr<plat::View> containerOf(const std::shared_ptr<plat::View>& view) const;
  void transformItemView(const std::shared_ptr<plat::View>& view, int index);
  void setItemView(const std::shared_ptr<plat::View>& view, int index);
  void removeViewAtIndex(int index);
  void insertView(const std::shared_ptr<plat::View>& view, int index);
  void fadeInItemView(const std::shared_ptr<plat::View>& view);
  void startAnimation();
  void stopAnimation();
  void startDecelerating();
  void didScroll();
  // After a drag or a glide: settle on an item when asked to or when out of range.
  void settle(int targetIndex);
  double now() const;

  CarouselDataSource* dataSource_ = nullptr;
  CarouselDelegate* delegate_ = nullptr;
  int type_ = CarouselTypeLinear;
  double perspective_ = -0.002;
  double decelerationRate_ = 0.95;
  double scrollSpeed_ = 1.0;
  double bounceDistance_ = 1.0;
  bool scrollEnabled_ = true;
  bool bounces_ = true;
  double scrollOffset_ = 0;
  double offsetMultiplier_ = 1.0;
  plat::Size contentOffset_;
  plat::Size viewpointOffset_;
  int numberOfItems_ = 0;
  int numberOfPlaceholders_ = 0;
  int numberOfVisibleItems_ = 0;
  double itemWidth_ = 0;
  std::shared_ptr<plat::View> contentView_;
  std::shared_ptr<plat::PanGestureRecognizer> pan_;
  double toggle_ = 0;
  bool stopAtItemBoundary_ = true;
  bool scrollToItemBoundary_ = true;
  bool centerItemWhenSelected_ = true;

  std::map<int, std::shared_ptr<plat::View>> itemViews_;
  int previousItemIndex_ = 0;
  int numberOfPlaceholdersToShow_ = 0;
  double startOffset_ = 0, endOffset_ = 0;
  double scrollDuration_ = 0, startTime_ = 0;
  double startVelocity_ = 0;
  std::shared_ptr<plat::DisplayLink> displayLink_;
  bool scrolling_ = false, decelerating_ = false, dragging_ = false, didDrag_ = false;
  double previousTranslation_ = 0;
  bool shouldWrap_ = false;
  double toggleTime_ = 0;
};

}  // namespace kit
