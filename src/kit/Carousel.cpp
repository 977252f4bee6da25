/*
 * Implements a carousel of item views placed by 3D transforms. The data source supplies item and
 * placeholder views. These are loaded on demand into tap-handling containers inside contentView_
 * and kept in itemViews_ by index, with negative indices for placeholders. The delegate can
 * override wrap, item width, offset multiplier and custom transforms, and it hears scroll events.
 * Scroll changes end in didScroll, which bounds the offset, loads and unloads views, re-transforms
 * them and informs the delegate. A display link drives step() for timed scrolls, deceleration and
 * the tilt toggle.
 */
#include "kit/Carousel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace kit {

namespace CM = CarouselMath;

namespace {

// Runs `changes` outside any open animation block: layout passes of the
// carousel never animate implicitly.
void withoutAnimation(const std::function<void()>& changes) { plat::View::performWithoutAnimation(changes); }

}  // namespace

// Here reloadData returns at once unless a data source is already set; setDataSource reloads when
// one arrives.
Carousel::Carousel(const plat::Rect& frame) : plat::View(frame) {
  contentView_ = std::make_shared<plat::View>(bounds());
  contentView_->setBackgroundColor(plat::Color::clear());
  pan_ = std::make_shared<plat::PanGestureRecognizer>();
  pan_->addTarget(this, [this](plat::GestureRecognizer& g) { didPan(g); });
  pan_->setDelegate(this);
  contentView_->addGestureRecognizer(pan_);
  addSubview(contentView_);
  reloadData();
}

Carousel::~Carousel() { stopAnimation(); }

double Carousel::now() const { return plat::RunLoop::main().now(); }

// --- Properties with side effects -------------------------------------------

void Carousel::setDataSource(CarouselDataSource* dataSource) {
  // Setting the same source again does nothing. A new source reloads everything, counts included.
  if (dataSource_ == dataSource) return;
  dataSource_ = dataSource;
  reloadData();
}

// A new delegate only re-lays out, because wrap, width and multiplier are read from the delegate
// there.
void Carousel::setDelegate(CarouselDelegate* delegate) {
  if (delegate_ == delegate) return;
  delegate_ = delegate;
  layOutItemViews();
}

void Carousel::setType(int type) {
  if (type_ == type) return;
  type_ = type;
  layOutItemViews();
}

void Carousel::setNumberOfVisibleItems(int n) {
  if (numberOfVisibleItems_ == n) return;
  numberOfVisibleItems_ = n;
  layOutItemViews();
}

void Carousel::setContentOffset(plat::Size offset) {
  if (contentOffset_ == offset) return;
  contentOffset_ = offset;
  layOutItemViews();
}

void Carousel::setViewpointOffset(plat::Size offset) {
  if (viewpointOffset_ == offset) return;
  viewpointOffset_ = offset;
  layOutItemViews();
}

// --- Item views ---------------------------------------------------------------

std::vector<int> Carousel::indexesForVisibleItems() const {
  // Keys come out in ascending order, with negative placeholder indices first.
  std::vector<int> keys;
  for (const auto& [index, view] : itemViews_) keys.push_back(index);
  return keys;
}

std::set<std::shared_ptr<plat::View>> Carousel::visibleViews() const {
  std::set<std::shared_ptr<plat::View>> views;
  for (const auto& [index, view] : itemViews_) views.insert(view);
  return views;
}

// Returns the item views themselves, not their containers.
std::vector<std::shared_ptr<plat::View>> Carousel::visibleItemViews() const { return getSubViews(); }

std::shared_ptr<plat::View> Carousel::itemViewAtIndex(int index) const {
  auto it = itemViews_.find(index);
  return it == itemViews_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<plat::View>> Carousel::getSubViews() const {
  std::vector<std::shared_ptr<plat::View>> views;
  for (const auto& [index, view] : itemViews_) views.push_back(view);
  return views;
}

std::shared_ptr<plat::View> Carousel::currentItemView() const { return itemViewAtIndex(currentItemIndex()); }

int Carousel::indexOfItemView(const plat::View* view) const { return indexOfView(view); }

// A linear search over loaded item views. A container, or any view that is not itself an item
// view, gives kNotFound.
int Carousel::indexOfView(const plat::View* view) const {
  for (const auto& [index, v] : itemViews_) {
    if (v.get() == view) return index;
  }
  return kNotFound;
}

// Walks up from a touched subview until it reaches a loaded item view, so a touch on a control
// inside an item maps to that item's index.
int Carousel::viewOrSuperviewIndex(const plat::View* view) const {
  for (; view; view = view->superview()) {
    int index = indexOfView(view);
    if (index != kNotFound) return index;
  }
  return kNotFound;
}

void Carousel::setItemView(const std::shared_ptr<plat::View>& view, int index) { itemViews_[index] = view; }

// Drops the view at index and shifts every later key down by one. With views at 2, 3 and 4,
// removing 3 leaves 2 and 3, where 3 is the old 4. The removed view's container is left as it is.
void Carousel::removeViewAtIndex(int index) {
  std::map<int, std::shared_ptr<plat::View>> moved;
  for (const auto& [i, view] : itemViews_) {
    if (i < index) {
      moved[i] = view;
    } else if (i > index) {
      moved[i - 1] = view;
    }
  }
  itemViews_ = std::move(moved);
}

// Shifts keys at or above index up by one, then puts the view at index. A null view leaves the
// slot empty for the caller to fill.
void Carousel::insertView(const std::shared_ptr<plat::View>& view, int index) {
  std::map<int, std::shared_ptr<plat::View>> moved;
  for (const auto& [i, v] : itemViews_) moved[i < index ? i : i + 1] = v;
  if (view) moved[index] = view;
  itemViews_ = std::move(moved);
}

// Each item view's superview is its container; a view without one gives null.
std::shared_ptr<plat::View> Carousel::containerOf(const std::shared_ptr<plat::View>& view) const {
  if (!view || !view->superview()) return nullptr;
  return view->superview()->shared_from_this();
}

// Wraps an item in a clear container of the item's frame that carries a tap recognizer. Transforms
// are set on this container, not on the item.
std::shared_ptr<plat::View> Carousel::containView(const std::shared_ptr<plat::View>& view) {
  auto container = std::make_shared<plat::View>(view->frame());
  container->setBackgroundColor(plat::Color::clear());
  auto tap = std::make_shared<plat::TapGestureRecognizer>();
  tap->addTarget(this, [this](plat::GestureRecognizer& g) { didTap(g); });
  tap->setDelegate(this);
  container->addGestureRecognizer(tap);
  container->addSubview(view);
  return container;
}

// --- Positions ----------------------------------------------------------------

int Carousel::clampedIndex(int index) const { return CM::clampedIndex(metrics(), index); }
// These forward to CarouselMath with a fresh snapshot of the current metrics.
double Carousel::clampedOffset(double offset) const { return CM::clampedOffset(metrics(), offset); }
int Carousel::currentItemIndex() const { return CM::currentItemIndex(metrics(), scrollOffset_); }
double Carousel::offsetForIndex(int index) const { return CM::offsetForIndex(metrics(), index, scrollOffset_); }

int Carousel::minScrollDistanceFromIndex(int fromIndex, int toIndex) const {
  return CM::minScrollDistance(metrics(), fromIndex, toIndex);
}

double Carousel::minScrollDistanceFromOffset(double fromOffset, double toOffset) const {
  return CM::minScrollDistanceOffset(metrics(), fromOffset, toOffset);
}

// --- Transforms and layout ----------------------------------------------------

plat::Transform3D Carousel::transformForItemView(plat::View& view, double x) const {
  // m34 carries the perspective for every type, including those that only translate.
  plat::Transform3D t;
  t.m34 = perspective_;
  const double w = itemWidth_;
  // Ring slots are the visible count, capped at the item count plus the placeholders shown when
  // not wrapping. For example, 10 items with 5 visible gives 5 slots.
  const int count = std::min(numberOfVisibleItems_, numberOfItems_ + (shouldWrap_ ? 0 : numberOfPlaceholdersToShow_));
  switch (type_) {
    case CarouselTypeLinear:
      return t.translated(x * w, 0, 0);
    case CarouselTypeRotary:
    case CarouselTypeInvertedRotary:
    case CarouselTypeCylinder:
    case CarouselTypeInvertedCylinder: {
      // A ring of `count` items; fewer than one slot leaves nothing to place.
      if (count <= 0) return t;
      // The ring is a regular polygon whose sides are one item wide. With w = 100 and count = 6,
      // radius = 50 / tan(30°) ≈ 86.6, and x = 1 turns the item by 60°.
      double radius = w * 0.5 / std::tan(M_PI / count);
      double angle = x / count * 2 * M_PI;
      if (type_ == CarouselTypeInvertedRotary || type_ == CarouselTypeInvertedCylinder) {
        // Inverted rings hide the item's back face and flip both radius and angle.
        view.layer().setDoubleSided(false);
        radius = -radius;
        angle = -angle;
      }
      if (type_ == CarouselTypeRotary || type_ == CarouselTypeInvertedRotary) {
        // Rotary moves items around the ring without turning them. At x = 0 both the x and z terms
        // are 0, so the centre item stays at depth 0.
        return t.translated(radius * std::sin(angle), 0, radius * std::cos(angle) - radius);
      }
      // Cylinder swings each item about a pivot one radius behind it. At angle 0 the item ends
      // 0.01 in front of depth 0.
      return t.translated(0, 0, -radius).rotated(angle, 0, 1, 0).translated(0, 0, radius + 0.01);
    }
    case CarouselTypeTiltedFlow:
    case CarouselTypeTiltedFlowToggle: {
      // c is the tilt, limited to -1..1: items one place or more from the centre are fully tilted,
      // and an item at x = 0.5 is half tilted. The toggle variant takes its tilt from CarouselMath
      // using toggle_.
      const double c =
          type_ == CarouselTypeTiltedFlowToggle ? CM::toggledTilt(x, toggle_) : std::clamp(x, -1.0, 1.0);
      // With w = 100 and x = 1, c = 1, so the item moves 25 + 45 = 70 across and 50 back, then
      // turns -0.9 × 90° = -81° about y.
      return t.translated(w * (x * 0.25 + c * 0.5 * 0.9), 0, std::fabs(c) * w * -0.5)
          .rotated(c * M_PI / 2 * -0.9, 0, 1, 0);
    }
    default:
      // Any other type is left to the delegate, and with no delegate the zero transform is used.
      // The const_cast is there because the delegate takes a mutable carousel.
      if (delegate_) return delegate_->transformForItemView(const_cast<Carousel&>(*this), view, x);
      return plat::Transform3D::zero();
  }
}

void Carousel::transformItemView(const std::shared_ptr<plat::View>& view, int index) {
  auto container = containerOf(view);
  if (!container) return;
  const plat::Rect viewBounds = view->bounds();
  // The container is sized to the item and centred on the carousel's centre shifted by
  // contentOffset_. Placement then comes only from the layer transform.
  container->setBounds(plat::Rect(0, 0, viewBounds.width(), viewBounds.height()));
  view->setCenter({viewBounds.width() / 2, viewBounds.height() / 2});
  container->setCenter({bounds().width() / 2 + contentOffset_.width, bounds().height() / 2 + contentOffset_.height});

  // The offset is in item widths; for example, the linear type places an item offset × itemWidth_
  // across.
  const double offset = offsetForIndex(index);
  // The toggle is recomputed from this item's offset only while decelerating, during a scroll that
  // did not follow a drag, or while the offset lies outside the clamped range.
  if (decelerating_ || (scrolling_ && !didDrag_) || scrollOffset_ != clampedOffset(scrollOffset_)) {
    toggle_ = CM::toggleForOffset(offset);
  }
  // The viewpoint offset shifts every item the opposite way.
  const plat::Transform3D t =
      transformForItemView(*view, offset).translated(-viewpointOffset_.width, -viewpointOffset_.height, 0);
  container->layer().setTransform(t);
}

void Carousel::transformItemViews() {
  const int current = currentItemIndex();
  for (const auto& [index, view] : std::map<int, std::shared_ptr<plat::View>>(itemViews_)) {
    transformItemView(view, index);
    // With centerItemWhenSelected_ set, only the current item accepts touches; otherwise every
    // item does.
    view->setUserInteractionEnabled(!centerItemWhenSelected_ || index == current);
  }
}

void Carousel::layoutSubviews() {
  contentView_->setFrame(bounds());
  layOutItemViews();
  // When snapping is on, each layout also scrolls to the current item, animated.
  if (scrollToItemBoundary_) scrollToItemAtIndex(currentItemIndex(), true);
}

void Carousel::layOutItemViews() {
  if (!dataSource_ || !contentView_) return;
  auto wrap = delegate_ ? delegate_->carouselShouldWrap(*this) : std::nullopt;
  // Without a delegate answer, wrapping is on for the enum range Rotary through InvertedCylinder.
  // Wrapping hides placeholders.
  shouldWrap_ = wrap ? *wrap : (type_ >= CarouselTypeRotary && type_ <= CarouselTypeInvertedCylinder);
  numberOfPlaceholdersToShow_ = shouldWrap_ ? 0 : numberOfPlaceholders_;

  const double oldWidth = itemWidth_;
  // Without a delegate width, the width is measured from the highest-index loaded view, loading
  // item 0 first if nothing is loaded. With no items, the old width stays.
  auto width = delegate_ ? delegate_->carouselItemWidth(*this) : std::nullopt;
  if (width) {
    itemWidth_ = *width;
  } else if (numberOfItems_ > 0) {
    if (itemViews_.empty()) loadViewAtIndex(0);
    itemWidth_ = itemViews_.rbegin()->second->bounds().width();
  }

  auto multiplier = delegate_ ? delegate_->carouselOffsetMultiplier(*this) : std::nullopt;
  // By default, tilted flows move the offset twice as far per dragged point.
  offsetMultiplier_ = multiplier ? *multiplier
                                 : (type_ == CarouselTypeTiltedFlow || type_ == CarouselTypeTiltedFlowToggle ? 2.0 : 1.0);

  // On the first layout there is no old width, so the offset is kept and only the index is
  // recorded. Later layouts rescale the offset so the same item stays current: offset 300 at width
  // 100 becomes 450 at width 150.
  if (oldWidth == 0) {
    previousItemIndex_ = currentItemIndex();
  } else {
    scrollOffset_ = itemWidth_ * (scrollOffset_ / oldWidth);
  }
  didScroll();
}

void Carousel::reloadData() {
  if (!dataSource_ || !contentView_) return;
  // Every container is removed from the tree before the map is cleared, so no old item stays on
  // screen.
  for (const auto& view : getSubViews()) {
    if (auto container = containerOf(view)) container->removeFromSuperview();
  }
  itemViews_.clear();
  numberOfItems_ = dataSource_->numberOfItemsInCarousel(*this);
  // If the data source gives no placeholder count, the previous count is kept. The visible count
  // defaults to items plus placeholders.
  if (auto placeholders = dataSource_->numberOfPlaceholdersInCarousel(*this)) numberOfPlaceholders_ = *placeholders;
  numberOfVisibleItems_ = numberOfItems_ + numberOfPlaceholders_;
  if (auto visible = dataSource_->numberOfVisibleItemsInCarousel(*this)) numberOfVisibleItems_ = *visible;
  withoutAnimation([this] {
    // All motion flags are cleared so the relayout does not carry on an earlier scroll.
    decelerating_ = scrolling_ = dragging_ = didDrag_ = false;
    layOutItemViews();
  });
  std::weak_ptr<plat::View> weakSelf = weak_from_this();
  // Depth sorting waits one run-loop turn, after layout has set the transforms. The weak pointer
  // lets it lapse if the carousel is gone.
  plat::RunLoop::main().performAfter(0, this, [weakSelf] {
    if (auto self = weakSelf.lock()) static_cast<Carousel&>(*self).depthSortViews();
  });
}

void Carousel::loadUnloadViews() {
  const auto wanted =
      CM::indexesToLoad(metrics(), currentItemIndex(), numberOfVisibleItems_, numberOfPlaceholdersToShow_);
  const std::set<int> wantedSet(wanted.begin(), wanted.end());
  // Iterates over a copy, because erasing from itemViews_ inside its own loop would invalidate the
  // iterator.
  for (const auto& [index, view] : std::map<int, std::shared_ptr<plat::View>>(itemViews_)) {
    if (wantedSet.count(index)) continue;
    if (auto container = containerOf(view)) container->removeFromSuperview();
    itemViews_.erase(index);
  }
  for (int index : wanted) {
    if (!itemViews_.count(index)) loadViewAtIndex(index);
  }
}

std::shared_ptr<plat::View> Carousel::loadViewAtIndex(int index, const std::shared_ptr<plat::View>& container) {
  std::shared_ptr<plat::View> view;
  withoutAnimation([&] {
    const int p = numberOfPlaceholdersToShow_;
    if (index < 0) {
      // Negative indices map to the left half of the placeholders. With 4 placeholders shown,
      // index -1 is placeholder ceil(2) - 1 = 1, and -2 is placeholder 0.
      view = dataSource_->placeholderViewAtIndex(*this, static_cast<int>(std::ceil(p * 0.5)) + index);
    } else if (index >= numberOfItems_) {
      // Indices past the items map to the right half. With 10 items and 4 placeholders, index 10
      // is placeholder 2 and index 11 is placeholder 3.
      view = dataSource_->placeholderViewAtIndex(*this, static_cast<int>(index + p * 0.5 - numberOfItems_));
    } else {
      view = dataSource_->viewForItemAtIndex(*this, index);
    }
    // A null answer from the data source is replaced by an empty view, so every loaded index has a
    // view.
    if (!view) view = std::make_shared<plat::View>();
    setItemView(view, index);
    // Reloading into an existing container removes its last subview, the old item, and resizes the
    // container to the new view's frame.
    if (container) {
      if (!container->subviews().empty()) container->subviews().back()->removeFromSuperview();
      container->setFrame(view->frame());
      container->addSubview(view);
    } else {
      contentView_->addSubview(containView(view));
    }
    transformItemView(view, index);
  });
  return view;
}

void Carousel::depthSortViews() {
  struct Entry {
    std::shared_ptr<plat::View> container;
    CM::DepthKey key;
  };
  std::vector<Entry> entries;
  std::vector<CM::DepthKey> keys;
  for (const auto& view : getSubViews()) {
    auto container = containerOf(view);
    if (!container) continue;
    const plat::Transform3D& t = container->layer().transform();
    // The keys are the z and x that the container's transform gives the point (1, 1, 1), read as
    // the column sums.
    CM::DepthKey key{t.m13 + t.m23 + t.m33 + t.m43, t.m11 + t.m21 + t.m31 + t.m41};
    entries.push_back({container, key});
    keys.push_back(key);
  }
  double currentX = 0;
  if (auto current = containerOf(currentItemView())) {
    const plat::Transform3D& t = current->layer().transform();
    currentX = t.m11 + t.m21 + t.m31 + t.m41;
  }
  // CarouselMath orders the containers by these keys relative to the current item's x. Re-adding
  // each container brings it to the front, so the last one added ends on top.
  for (size_t i : CM::depthOrder(keys, currentX)) contentView_->addSubview(entries[i].container);
}

// --- Scrolling ------------------------------------------------------------------

void Carousel::scrollByNumberOfItems(int count, double duration) {
  // Animated: records the start time, start offset and end offset, and lets step() ease between
  // them.
  if (duration > 0) {
    scrolling_ = true;
    startTime_ = now();
    startOffset_ = scrollOffset_;
    scrollDuration_ = duration;
    previousItemIndex_ = CM::roundIndex(CM::itemPosition(metrics(), scrollOffset_));
    endOffset_ = CM::scrollEndOffset(metrics(), startOffset_, count);
    if (delegate_) delegate_->carouselWillBeginScrollingAnimation(*this);
    startAnimation();
  } else {
    withoutAnimation([&] {
      // Unanimated: jumps straight to the clamped index previousItemIndex_ + count, one item width
      // per index.
      scrollOffset_ = itemWidth_ * clampedIndex(previousItemIndex_ + count);
      didScroll();
      depthSortViews();
    });
  }
}

void Carousel::scrollToItemAtIndex(int index, double duration) {
  // Counts steps from the item nearest the current position, so every scroll to an index goes
  // through scrollByNumberOfItems.
  const int from = CM::roundIndex(CM::itemPosition(metrics(), scrollOffset_));
  scrollByNumberOfItems(minScrollDistanceFromIndex(from, index), duration);
}

// Animated scrolls to an item last 0.4 seconds.
void Carousel::scrollToItemAtIndex(int index, bool animated) { scrollToItemAtIndex(index, animated ? 0.4 : 0.0); }

void Carousel::startAnimation() {
  // Only one display link runs at a time, and its callback holds the carousel weakly.
  if (displayLink_) return;
  std::weak_ptr<plat::View> weakSelf = weak_from_this();
  displayLink_ = plat::DisplayLink::create([weakSelf](plat::DisplayLink&) {
    if (auto self = weakSelf.lock()) static_cast<Carousel&>(*self).step();
  });
  displayLink_->addToRunLoop(plat::RunLoop::main());
}

void Carousel::stopAnimation() {
  if (displayLink_) displayLink_->invalidate();
  displayLink_.reset();
}

void Carousel::stopScroll() {
  stopAnimation();
  decelerating_ = false;
  scrolling_ = false;
}

// Stops all motion, then jumps without animation to the item whose container received the tap.
// Returns that index, or kNotFound.
int Carousel::stopScrollOnTappedItem(plat::GestureRecognizer& recognizer) {
  stopScroll();
  plat::View* container = recognizer.view();
  if (!container || container->subviews().empty()) return kNotFound;
  const int index = indexOfItemView(container->subviews().front().get());
  if (index != kNotFound) scrollToItemAtIndex(index, false);
  return index;
}

void Carousel::startDecelerating() {
  CM::Momentum k{decelerationRate_, stopAtItemBoundary_, bounces_, bounceDistance_};
  startOffset_ = scrollOffset_;
  endOffset_ = CM::decelerationEndOffset(metrics(), k, startOffset_, startVelocity_);
  startTime_ = now();
  scrollDuration_ = CM::decelerationDuration(startOffset_, endOffset_, startVelocity_);
  // Deceleration starts only when the computed end differs from the start. Otherwise decelerating_
  // stays false, which is what didPan reads when it chooses to settle.
  if (endOffset_ != startOffset_) {
    decelerating_ = true;
    startAnimation();
  }
}

void Carousel::settle(int targetIndex) {
  // Within 0.01 of an item, a 0.01-second scroll snaps onto it exactly; otherwise a 0.4-second
  // animated scroll goes to targetIndex.
  if (std::fabs(CM::itemPosition(metrics(), scrollOffset_) - currentItemIndex()) < 0.01) {
    scrollToItemAtIndex(currentItemIndex(), 0.01);
  } else {
    scrollToItemAtIndex(targetIndex, true);
  }
}

void Carousel::step() {
  withoutAnimation([this] {
    const double t = now();
    const double w = itemWidth_;
    if (toggle_ != 0) {
      // A resting carousel (no velocity) settles its toggle at full speed.
      const double speed = startVelocity_ == 0 ? 1.0 : std::clamp(w / std::fabs(startVelocity_), 0.0, 1.0);
      const double time = std::min(1.0, (t - toggleTime_) / (0.2 + 0.2 * speed));
      const double e = CM::easeInOut(time);
      // The toggle eases back to 0 from either side: from -1 it follows e - 1, and from 1 it
      // follows 1 - e.
      toggle_ = toggle_ < 0 ? e - 1 : 1 - e;
      didScroll();
    }
    if (scrolling_) {
      // Moves the eased fraction of the way from start to end; a zero duration finishes at once.
      const double time = scrollDuration_ > 0 ? std::min(1.0, (t - startTime_) / scrollDuration_) : 1.0;
      scrollOffset_ = startOffset_ + (endOffset_ - startOffset_) * CM::easeInOut(time);
      didScroll();
      // The min clamps time to exactly 1.0, so the end test fires, and depth sorting and the
      // delegate call run once.
      if (time == 1.0) {
        scrolling_ = false;
        depthSortViews();
        if (delegate_) delegate_->carouselDidEndScrollingAnimation(*this);
      }
    } else if (decelerating_) {
      // The min makes the last step land exactly on scrollDuration_, so the end test fires.
      const double time = std::min(scrollDuration_, t - startTime_);
      scrollOffset_ = CM::deceleratingOffset(startOffset_, startVelocity_, scrollDuration_, time);
      didScroll();
      if (time == scrollDuration_) {
        decelerating_ = false;
        if (delegate_) delegate_->carouselDidEndDecelerating(*this);
        // Settles when snapping is on or the stop lies out of bounds. Otherwise it starts a toggle
        // toward the nearest item, with d wrapped into -0.5..0.5 and the toggle clock set back 0.4
        // s per unit of d.
        if (scrollToItemBoundary_ || scrollOffset_ != clampedOffset(scrollOffset_)) {
          settle(currentItemIndex());
        } else {
          double d = currentItemIndex() - CM::itemPosition(metrics(), scrollOffset_);
          while (d > 0.5) d -= 1;
          while (d < -0.5) d += 1;
          toggleTime_ = t - 0.4 * std::fabs(d);
          toggle_ = std::clamp(-d, -1.0, 1.0);
        }
      }
    } else if (toggle_ == 0) {
      // The link stops only once nothing is scrolling, decelerating or toggling.
      stopAnimation();
    }
  });
}

void Carousel::didScroll() {
  const auto m = metrics();
  // Wrapping carousels, and those that do not bounce, are held to the clamped offset. Bouncing
  // carousels may reach the bounce limits, and hitting a limit zeroes the velocity.
  if (shouldWrap_ || !bounces_) {
    scrollOffset_ = clampedOffset(scrollOffset_);
  } else {
    const double lo = CM::minBounceOffset(m, bounceDistance_), hi = CM::maxBounceOffset(m, bounceDistance_);
    if (scrollOffset_ < lo) {
      scrollOffset_ = lo;
      startVelocity_ = 0;
    } else if (scrollOffset_ > hi) {
      scrollOffset_ = hi;
      startVelocity_ = 0;
    }
  }
  const int idx = CM::roundIndex(CM::itemPosition(m, scrollOffset_));
  // Moving to a new nearest item starts a toggle of ±1 against the direction of travel and runs
  // the link to ease it back.
  const int d = minScrollDistanceFromIndex(previousItemIndex_, idx);
  if (d != 0) {
    toggleTime_ = now();
    toggle_ = std::clamp(static_cast<double>(-d), -1.0, 1.0);
    startAnimation();
  }
  loadUnloadViews();
  transformItemViews();
  if (delegate_) delegate_->carouselDidScroll(*this);
  // The delegate is told of a new current item when the clamped previous index differs from the
  // current one.
  if (clampedIndex(previousItemIndex_) != currentItemIndex() && delegate_) {
    delegate_->carouselCurrentItemIndexUpdated(*this);
  }
  // Stored unclamped, so the next call measures distance from this exact position.
  previousItemIndex_ = idx;
}

// --- Item edits -------------------------------------------------------------------

void Carousel::removeItemAtIndex(int index, bool animated) {
  // The index is clamped first. The model steps are the same either way: drop the view, shrink the
  // counts, snap the offset to the current item. Animated, they run inside a 0.4 s animation
  // block.
  index = clampedIndex(index);
  auto view = itemViewAtIndex(index);
  auto container = containerOf(view);
  auto modelSteps = [this, index] {
    removeViewAtIndex(index);
    numberOfItems_ -= 1;
    // The visible count follows the item count only when the data source does not fix it.
    if (!dataSource_ || !dataSource_->numberOfVisibleItemsInCarousel(*this)) numberOfVisibleItems_ -= 1;
    scrollOffset_ = itemWidth_ * currentItemIndex();
    didScroll();
  };
  if (animated) {
    if (container) {
      // The container fades out over 0.1 s and is removed when the fade ends; the remaining items
      // are depth-sorted after the 0.4 s block.
      plat::View::animate(0.1, [container] { container->setAlpha(0); },
                          [container](bool) { container->removeFromSuperview(); });
    }
    std::weak_ptr<plat::View> weakSelf = weak_from_this();
    plat::View::animate(0.4, modelSteps, [weakSelf](bool) {
      if (auto self = weakSelf.lock()) static_cast<Carousel&>(*self).depthSortViews();
    });
  } else {
    withoutAnimation([&] {
      if (container) container->removeFromSuperview();
      modelSteps();
      depthSortViews();
    });
  }
}

void Carousel::fadeInItemView(const std::shared_ptr<plat::View>& view) {
  auto container = containerOf(view);
  if (!container) return;
  plat::View::animate(0.1, [container] { container->setAlpha(1); });
}

void Carousel::insertItemAtIndex(int index, bool animated) {
  // Counts grow before clamping, so clamping sees the new count.
  numberOfItems_ += 1;
  if (!dataSource_ || !dataSource_->numberOfVisibleItemsInCarousel(*this)) numberOfVisibleItems_ += 1;
  index = clampedIndex(index);
  // An empty slot is opened first so later views shift right before the new one is loaded.
  insertView(nullptr, index);
  if (!dataSource_) return;
  auto view = loadViewAtIndex(index);
  auto container = containerOf(view);
  // The new container starts transparent. Unanimated, it is shown at once; animated, the others
  // move over 0.4 s and the new one fades in after 0.3 s.
  if (container) container->setAlpha(0);
  if (!animated) {
    withoutAnimation([&] {
      transformItemViews();
      if (container) container->setAlpha(1);
    });
    return;
  }
  std::weak_ptr<plat::View> weakSelf = weak_from_this();
  plat::View::animate(0.4, [this] { transformItemViews(); }, [weakSelf](bool) {
    if (auto self = weakSelf.lock()) static_cast<Carousel&>(*self).loadUnloadViews();
  });
  std::weak_ptr<plat::View> weakView = view;
  plat::RunLoop::main().performAfter(0.3, this, [weakSelf, weakView] {
    auto self = weakSelf.lock();
    auto v = weakView.lock();
    if (self && v) static_cast<Carousel&>(*self).fadeInItemView(v);
  });
}

void Carousel::reloadItemAtIndex(int index, bool animated) {
  (void)animated;  // the platform has no cross-fade transition for layer contents; the item is swapped at once
  // Only a loaded item reloads, into its existing container.
  auto view = itemViewAtIndex(index);
  if (!view || !dataSource_) return;
  loadViewAtIndex(index, containerOf(view));
}

// --- Moving in and out of the tree ------------------------------------------------

void Carousel::didMoveToSuperview() {
  // Gaining a superview reloads the data and starts the link; losing it stops the link.
  if (superview()) {
    reloadData();
    startAnimation();
  } else {
    stopAnimation();
  }
}

// --- Touch ----------------------------------------------------------------------------

bool Carousel::gestureRecognizerShouldBegin(plat::GestureRecognizer& recognizer) {
  if (auto* pan = dynamic_cast<plat::PanGestureRecognizer*>(&recognizer)) {
    const plat::Point t = pan->translationInView(this);
    // The pan begins only when its movement is at least as horizontal as it is vertical.
    return std::fabs(t.x) >= std::fabs(t.y);
  }
  return true;
}

bool Carousel::gestureRecognizerShouldReceiveTouch(plat::GestureRecognizer& recognizer, plat::Touch& touch) {
  // Only taps are filtered, and touches outside every item pass through.
  if (!dynamic_cast<plat::TapGestureRecognizer*>(&recognizer)) return true;
  auto touched = touch.view();
  const int index = viewOrSuperviewIndex(touched.get());
  if (index == kNotFound) return true;
  if (delegate_) {
    auto should = delegate_->shouldSelectItemAtIndex(*this, index);
    // The delegate may refuse selection of an item; no answer counts as allowed.
    if (should && !*should) return false;
  }
  // In a selectable item, a touch on a control goes to the control, not to the tap recognizer.
  if ((!centerItemWhenSelected_ || index == currentItemIndex()) && dynamic_cast<plat::Control*>(touched.get())) {
    return false;
  }
  return true;
}

void Carousel::didTap(plat::GestureRecognizer& recognizer) {
  plat::View* container = recognizer.view();
  if (!container || container->subviews().empty()) return;
  const int index = indexOfView(container->subviews().front().get());
  // When centering is on, tapping a side item scrolls it to the centre, animated; the delegate
  // hears of the selection either way.
  if (centerItemWhenSelected_ && index != currentItemIndex()) scrollToItemAtIndex(index, true);
  if (delegate_) delegate_->didSelectItemAtIndex(*this, index);
}

void Carousel::didPan(plat::GestureRecognizer& recognizer) {
  if (!scrollEnabled_) return;
  auto& pan = static_cast<plat::PanGestureRecognizer&>(recognizer);
  switch (pan.state()) {
    case plat::GestureState::Began:
      // A drag cancels any timed scroll or deceleration in progress.
      dragging_ = true;
      scrolling_ = false;
      decelerating_ = false;
      previousTranslation_ = pan.translationInView(this).x;
      if (delegate_) delegate_->carouselWillBeginDragging(*this);
      break;
    case plat::GestureState::Ended:
    case plat::GestureState::Cancelled: {
      dragging_ = false;
      didDrag_ = true;
      // On release, enough velocity starts deceleration. didDrag_ stays true only when it does
      // not, and transformItemView reads that flag.
      if (CM::shouldDecelerate(metrics(), startVelocity_, decelerationRate_)) {
        didDrag_ = false;
        startDecelerating();
      }
      if (delegate_) delegate_->carouselDidEndDragging(*this, decelerating_);
      // Without deceleration, a snapping or out-of-bounds carousel settles on the current item.
      // That target moves one step in the fling's direction when CarouselMath judges the velocity
      // enough.
      if (!decelerating_ && (scrollToItemBoundary_ || scrollOffset_ != clampedOffset(scrollOffset_))) {
        int target = currentItemIndex();
        if (CM::shouldScroll(metrics(), startVelocity_, scrollOffset_)) target += startVelocity_ > 0 ? 1 : -1;
        settle(target);
      } else if (delegate_) {
        delegate_->carouselWillBeginDecelerating(*this);
      }
      break;
    }
    default: {
      const double factor = CM::dragFactor(metrics(), scrollOffset_, bounces_, bounceDistance_);
      const double t = pan.translationInView(this).x;
      // The velocity is negated because dragging right lowers the offset. The factor comes from
      // CarouselMath using the bounce settings.
      startVelocity_ = -(pan.velocityInView(this).x * factor * scrollSpeed_);
      // Only the change since the last event is applied: translations of 30 and then 45 move the
      // offset by 15 × factor × offsetMultiplier_.
      scrollOffset_ -= (t - previousTranslation_) * factor * offsetMultiplier_;
      previousTranslation_ = t;
      didScroll();
      break;
    }
  }
}

}  // namespace kit
