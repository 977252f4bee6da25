#pragma once
// The arithmetic of the carousel: positions, wrap-around, animated scrolling,
// momentum and depth order, as pure functions of a few numbers so that they
// can be checked without views. `Carousel` keeps the state and calls these.
//
// Offsets are in points (item i is centred at i × itemWidth); positions
// relative to the centre are in item widths. A zero item width or a
// deceleration rate of 1 never divides by zero here: such a carousel simply
// does not move by momentum.

#include <cstddef>
#include <vector>

namespace kit {

struct CarouselMetrics {
  int numberOfItems = 0;
  double itemWidth = 0;
  bool wrap = false;
};

namespace CarouselMath {

// Nearest integer, halves away from zero.
int roundIndex(double value);

// `scrollOffset` ÷ `itemWidth`, 0 when the width is 0.
double itemPosition(const CarouselMetrics& m, double scrollOffset);

// With wrapping the index brought into 0..n−1 (0 without items); without,
// limited to 0..n−1 (which is −1 without items).
int clampedIndex(const CarouselMetrics& m, int index);
// The offset brought into the scrollable range (into one turn with wrapping).
double clampedOffset(const CarouselMetrics& m, double offset);
// Index of the centred item.
int currentItemIndex(const CarouselMetrics& m, double scrollOffset);
// Position of an item relative to the centre, in item widths; with wrapping
// the shorter way round.
double offsetForIndex(const CarouselMetrics& m, int index, double scrollOffset);
// Signed number of items (or points) from one place to another, the shorter
// way round when wrapping.
int minScrollDistance(const CarouselMetrics& m, int fromIndex, int toIndex);
double minScrollDistanceOffset(const CarouselMetrics& m, double fromOffset, double toOffset);

// Where an animated scroll by `count` items from `startOffset` ends.
double scrollEndOffset(const CarouselMetrics& m, double startOffset, int count);

// Ease-in-out cubic of t in 0..1.
double easeInOut(double t);
// Offset of an animated scroll at `elapsed` seconds of `duration`.
double scrollingOffset(double start, double end, double duration, double elapsed);

// Momentum. `velocity` in points per second, positive towards higher indexes.
struct Momentum {
  double decelerationRate = 0.95;
  bool stopAtItemBoundary = true;
  bool bounces = true;
  double bounceDistance = 1.0;
};
// Signed distance a fling glides: v² ÷ (2 × v × 30 × (1 − rate)); 0 when the
// velocity is 0 or the rate leaves no friction.
double decelerationDistance(double velocity, double decelerationRate);
bool shouldDecelerate(const CarouselMetrics& m, double velocity, double decelerationRate);
bool shouldScroll(const CarouselMetrics& m, double velocity, double scrollOffset);
// Where a fling from `startOffset` comes to rest.
double decelerationEndOffset(const CarouselMetrics& m, const Momentum& k, double startOffset, double velocity);
// Seconds a fling takes from start to end at constant deceleration.
double decelerationDuration(double startOffset, double endOffset, double velocity);
// Offset of a fling at `elapsed` seconds (elapsed limited to the duration).
double deceleratingOffset(double startOffset, double velocity, double duration, double elapsed);

// Lower and upper limits of the offset while bouncing past the ends.
double minBounceOffset(const CarouselMetrics& m, double bounceDistance);
double maxBounceOffset(const CarouselMetrics& m, double bounceDistance);
// How much of the finger's travel moves the carousel: 1 inside the range,
// falling to 0 at `bounceDistance` item widths past an end.
double dragFactor(const CarouselMetrics& m, double scrollOffset, bool bounces, double bounceDistance);

// Item slots that hold views around the current item. Negative indexes and
// indexes from n upwards are placeholder slots.
std::vector<int> indexesToLoad(const CarouselMetrics& m, int currentIndex, int numberOfVisibleItems,
                               int placeholdersToShow);

// The toggle value that an item at `offset` (in item widths) leaves.
double toggleForOffset(double offset);
// The tilt (−1..1) of an item of the toggling flow at `offset`.
double toggledTilt(double offset, double toggle);

// Depth order of item views: smaller depth first; on equal depth the view
// farther (horizontally) from the current item first. A strict weak order:
// views equal in both compare equal, so sorting keeps their order.
struct DepthKey {
  double depth = 0;
  double x = 0;
};
bool drawsBefore(const DepthKey& a, const DepthKey& b, double currentX);
// The permutation (indexes into `keys`) that draws back to front.
std::vector<size_t> depthOrder(const std::vector<DepthKey>& keys, double currentX);

}  // namespace CarouselMath

}  // namespace kit
