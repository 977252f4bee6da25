/*
 * Checks the pure carousel arithmetic in kit::CarouselMath against hand-worked numbers. It covers
 * index and offset clamping or wrapping, shortest scroll distances, eased and decelerating scroll
 * positions, momentum thresholds, bounce limits, rubber-band drag factors, which item slots to
 * load, toggle and tilt values, and the drawing order of item views. Every case builds its
 * CarouselMetrics from an item count, an item width and a wrap flag, so each expectation depends
 * only on those three values and the arguments shown.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/CarouselMath.h"

using namespace kit;
using namespace kit::CarouselMath;

namespace {
// Brace-initialises the metrics in the order count, width, wrap; the two helpers differ only in
// that last flag.
CarouselMetrics linear(int n, double w) { return {n, w, false}; }
CarouselMetrics wrapping(int n, double w) { return {n, w, true}; }
}  // namespace

TEST(CarouselMath, EmptyCarouselHasIndexZeroAndClampsToMinusOne) {
  // With no items the current index is 0 whatever the offset, a linear carousel clamps any index
  // to -1, and a wrapping one yields 0.
  EXPECT_EQ(currentItemIndex(linear(0, 0), 123), 0);
  EXPECT_EQ(clampedIndex(linear(0, 0), 0), -1);
  EXPECT_EQ(clampedIndex(wrapping(0, 0), 3), 0);
  EXPECT_EQ(clampedOffset(wrapping(0, 0), 50), 0);
  // A zero item width divides nothing.
  EXPECT_EQ(offsetForIndex(linear(3, 0), 2, 100), 2);
  EXPECT_EQ(scrollEndOffset(linear(3, 0), 100, 1), 0);
  // Even 50 points before the start, a zero-width carousel keeps a drag factor of 1.
  EXPECT_EQ(dragFactor(linear(3, 0), -50, true, 1), 1);
}

TEST(CarouselMath, IndexesAndOffsetsWrapOrClamp) {
  // Each row gives an index, its linear clamp into 0..4 and its value modulo 5 when wrapping; for
  // example, -6 wraps to 4 because -6 + 10 = 4, and 7 wraps to 2.
  struct Case {
    int index;
    int linear, wrapped;
  } cases[] = {{-1, 0, 4}, {2, 2, 2}, {7, 4, 2}, {-6, 0, 4}, {5, 4, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(clampedIndex(linear(5, 100), c.index), c.linear) << c.index;
    EXPECT_EQ(clampedIndex(wrapping(5, 100), c.index), c.wrapped) << c.index;
  }
  // The linear limit is (count - 1) * width, 2 * 210 = 420, with 0 below it. Wrapping reduces
  // modulo count * width = 300, so -50 becomes 250 and 350 becomes 50.
  EXPECT_DOUBLE_EQ(clampedOffset(linear(3, 210), 500), 420);
  EXPECT_DOUBLE_EQ(clampedOffset(linear(3, 210), -10), 0);
  EXPECT_DOUBLE_EQ(clampedOffset(wrapping(3, 100), -50), 250);
  EXPECT_DOUBLE_EQ(clampedOffset(wrapping(3, 100), 350), 50);

  // Offset 104 over width 210 is 0.495 and rounds to 0, while 105 is exactly 0.5 and goes to 1.
  // When wrapping, 630 (item 3) maps to 0 and -210 (item -1) maps to 2.
  EXPECT_EQ(currentItemIndex(linear(3, 210), 104), 0);
  EXPECT_EQ(currentItemIndex(linear(3, 210), 105), 1);  // halves away from zero
  EXPECT_EQ(currentItemIndex(linear(3, 210), 630), 2);
  EXPECT_EQ(currentItemIndex(wrapping(3, 210), 630), 0);
  EXPECT_EQ(currentItemIndex(wrapping(3, 210), -210), 2);
}

TEST(CarouselMath, OffsetForIndexTakesTheShortWayRoundWhenWrapping) {
  // The result is the signed distance in items from the offset to the index. From 0 to index 4 of
  // 5 it is +4 in a straight line, but -1 when wrapping, because one step back is shorter.
  EXPECT_DOUBLE_EQ(offsetForIndex(linear(5, 100), 4, 0), 4);
  EXPECT_DOUBLE_EQ(offsetForIndex(wrapping(5, 100), 4, 0), -1);
  EXPECT_DOUBLE_EQ(offsetForIndex(wrapping(5, 100), 3, 0), -2);
  EXPECT_DOUBLE_EQ(offsetForIndex(wrapping(5, 100), 2, 0), 2);
  // Offset 450 is 4.5 items, and wrapped index 0 sits at 5, half an item ahead. Linearly, index 1
  // from offset 150 (1.5 items) is half an item back.
  EXPECT_DOUBLE_EQ(offsetForIndex(wrapping(5, 100), 0, 450), 0.5);
  EXPECT_DOUBLE_EQ(offsetForIndex(linear(5, 100), 1, 150), -0.5);
}

TEST(CarouselMath, MinScrollDistance) {
  struct Case {
    int from, to, n;
    bool wrap;
    int expected;
  } cases[] = {
      {0, 4, 5, false, 4}, {0, 4, 5, true, -1}, {4, 0, 5, true, 1},
      {1, 3, 5, true, 2},  {0, 2, 4, true, 2},  // equal magnitudes keep the direct way
      {3, 1, 5, true, -2},
  };
  // With 4 items, going from 0 to 2 is 2 either way round, and the direct positive distance is
  // kept.
  for (const auto& c : cases) {
    CarouselMetrics m{c.n, 100, c.wrap};
    EXPECT_EQ(minScrollDistance(m, c.from, c.to), c.expected) << c.from << "->" << c.to;
    // The offset form must agree with the index form scaled by the 100-point width.
    EXPECT_DOUBLE_EQ(minScrollDistanceOffset(m, c.from * 100.0, c.to * 100.0), c.expected * 100.0);
  }
}

TEST(CarouselMath, AnimatedScrollEndsOnItemsAndEases) {
  // Starting from 1.5 items, a step of 1 ends on 200 and a step of -1 on 100. A step of 10 stops
  // at the last item, 400, when linear, but wrapping lets it run on to 1100.
  EXPECT_DOUBLE_EQ(scrollEndOffset(linear(5, 100), 150, 1), 200);
  EXPECT_DOUBLE_EQ(scrollEndOffset(linear(5, 100), 150, -1), 100);
  EXPECT_DOUBLE_EQ(scrollEndOffset(linear(5, 100), 150, 0), 200);
  EXPECT_DOUBLE_EQ(scrollEndOffset(linear(5, 100), 150, 10), 400);  // clamped without wrapping
  EXPECT_DOUBLE_EQ(scrollEndOffset(wrapping(5, 100), 150, 10), 1100);

  // The samples fit 4t³ on the first half and its mirror 1 - 4(1 - t)³ on the second, meeting at
  // 0.5.
  EXPECT_DOUBLE_EQ(easeInOut(0), 0);
  EXPECT_DOUBLE_EQ(easeInOut(0.25), 0.0625);
  EXPECT_DOUBLE_EQ(easeInOut(0.5), 0.5);
  EXPECT_DOUBLE_EQ(easeInOut(0.75), 0.9375);
  EXPECT_DOUBLE_EQ(easeInOut(1), 1);
  // 0.2 s into a 0.4 s scroll from 0 to 420 is half way, 210. An elapsed time past the duration,
  // or a zero duration, gives the end.
  EXPECT_DOUBLE_EQ(scrollingOffset(0, 420, 0.4, 0.2), 210);
  EXPECT_DOUBLE_EQ(scrollingOffset(0, 420, 0.4, 3.0), 420);
  EXPECT_DOUBLE_EQ(scrollingOffset(0, 420, 0, 0), 420);
}

TEST(CarouselMath, MomentumDistanceThresholdsAndGuards) {
  // A velocity of 1000 with friction 0.95 glides 1000/3, about 333 points, in the velocity's
  // direction. Friction 1 and zero velocity both give exactly 0.
  EXPECT_NEAR(decelerationDistance(1000, 0.95), 1000.0 / 3, 1e-9);
  EXPECT_NEAR(decelerationDistance(-1000, 0.95), -1000.0 / 3, 1e-9);
  EXPECT_EQ(decelerationDistance(1000, 1.0), 0);  // no friction: no glide rather than a division by zero
  EXPECT_EQ(decelerationDistance(0, 0.95), 0);
  EXPECT_TRUE(std::isfinite(decelerationDistance(1000, 1.0)));

  const auto m = linear(3, 210);
  // The threshold here is 2 * 210 = 420 points per second. Friction 1, or a zero width, rules
  // deceleration out at any speed.
  EXPECT_TRUE(shouldDecelerate(m, 500, 0.95));
  EXPECT_FALSE(shouldDecelerate(m, 400, 0.95));  // not above two item widths per second
  EXPECT_FALSE(shouldDecelerate(m, 5000, 1.0));
  EXPECT_FALSE(shouldDecelerate(linear(3, 0), 5000, 0.95));
  // With width 210, a tenth of an item is 21 points, so a 50-point move passes and a 10-point move
  // does not.
  EXPECT_TRUE(shouldScroll(m, 500, 50));
  EXPECT_FALSE(shouldScroll(m, 500, 10));  // within 0.1 of an item
  EXPECT_FALSE(shouldScroll(linear(3, 0), 500, 10));
}

TEST(CarouselMath, FlingStopsOnItemBoundariesWithinTheBounceRange) {
  const auto m = linear(3, 210);
  // Default momentum both stops on item boundaries and bounces; the two are switched off one at a
  // time below.
  Momentum k;
  struct Case {
    double start, velocity, expected;
  } cases[] = {
      {0, 1000, 420},      // 333 points, up to the next boundary
      {0, 3000, 630},      // bounce limit: one item past the last
      {0, -1000, -210},    // one item before the first
      {300, -500, 0},      // down to the boundary below
  };
  for (const auto& c : cases) {
    double end = decelerationEndOffset(m, k, c.start, c.velocity);
    EXPECT_DOUBLE_EQ(end, c.expected) << c.start << " " << c.velocity;
    // Every end must land on a multiple of 210; fmod is taken of the magnitude so that the
    // negative end -210 also passes.
    EXPECT_DOUBLE_EQ(std::fmod(std::fabs(end), 210.0), 0.0);
  }
  k.bounces = false;
  // Without bounce, the 3000 fling stops at the last item, 420, instead of one item past it.
  EXPECT_DOUBLE_EQ(decelerationEndOffset(m, k, 0, 3000), 420);
  k.bounces = true;
  k.stopAtItemBoundary = false;
  // Without boundary stopping, the end is the raw glide, start plus 1000/3.
  EXPECT_NEAR(decelerationEndOffset(m, k, 0, 1000), 1000.0 / 3, 1e-9);

  // Constant deceleration reaches the end exactly when the time is up.
  const double duration = decelerationDuration(0, 420, 1000);
  // 0.84 s is 2 * 420 / 1000, the time a constant deceleration from 1000 points per second needs
  // to cover 420.
  EXPECT_DOUBLE_EQ(duration, 0.84);
  EXPECT_NEAR(deceleratingOffset(0, 1000, duration, duration), 420, 1e-9);
  // Times past the duration hold the end rather than overshoot, and zero velocity gives zero
  // duration.
  EXPECT_NEAR(deceleratingOffset(0, 1000, duration, 10), 420, 1e-9);
  EXPECT_LT(deceleratingOffset(0, 1000, duration, duration / 2), 420);
  EXPECT_GT(deceleratingOffset(0, 1000, duration, duration / 2), 210);  // faster at the start
  EXPECT_EQ(decelerationDuration(0, 420, 0), 0);
}

TEST(CarouselMath, DraggingPastAnEndFollowsTheFingerEverMoreSlowly) {
  const auto m = linear(3, 210);
  // The factor is 1 inside 0..420 and falls linearly to 0 across one item of bounce room past
  // either end. 105 before 0 is half that room, giving 0.5; 52.5 past 420 gives 0.75; 300 before 0
  // is beyond the 210 room, giving 0.
  EXPECT_DOUBLE_EQ(dragFactor(m, 200, true, 1), 1);
  EXPECT_DOUBLE_EQ(dragFactor(m, -105, true, 1), 0.5);
  EXPECT_DOUBLE_EQ(dragFactor(m, 420 + 52.5, true, 1), 0.75);
  EXPECT_DOUBLE_EQ(dragFactor(m, -300, true, 1), 0);
  // Without bouncing, with wrapping, or with zero bounce items, the finger is followed one to one.
  EXPECT_DOUBLE_EQ(dragFactor(m, -105, false, 1), 1);
  EXPECT_DOUBLE_EQ(dragFactor(wrapping(3, 210), -105, true, 1), 1);
  EXPECT_DOUBLE_EQ(dragFactor(m, -105, true, 0), 1);  // no bounce room: no division by zero
  // With one bounce item the limits lie one width past each end: -210 and 420 + 210. An empty
  // linear carousel still reports a maximum of 210.
  EXPECT_DOUBLE_EQ(minBounceOffset(m, 1), -210);
  EXPECT_DOUBLE_EQ(maxBounceOffset(m, 1), 630);
  EXPECT_DOUBLE_EQ(maxBounceOffset(linear(0, 210), 1), 210);
}

TEST(CarouselMath, SlotsToLoadAroundTheCurrentItem) {
  using V = std::vector<int>;
  // The window of the asked size is shifted to stay within 0..count - 1 when linear, and taken
  // modulo the count when wrapping (index 0 of 10 gives 8, 9, 0, 1, 2). It is capped at the count.
  EXPECT_EQ(indexesToLoad(linear(10, 100), 0, 5, 0), (V{0, 1, 2, 3, 4}));
  EXPECT_EQ(indexesToLoad(linear(10, 100), 5, 5, 0), (V{3, 4, 5, 6, 7}));
  EXPECT_EQ(indexesToLoad(linear(10, 100), 9, 5, 0), (V{5, 6, 7, 8, 9}));
  EXPECT_EQ(indexesToLoad(wrapping(10, 100), 0, 5, 0), (V{8, 9, 0, 1, 2}));
  EXPECT_EQ(indexesToLoad(linear(3, 100), 1, 10, 0), (V{0, 1, 2}));
  // Bounce items widen the window past the ends, so slots -1 and 3 appear for three items.
  EXPECT_EQ(indexesToLoad(linear(3, 100), 0, 10, 2), (V{-1, 0, 1, 2, 3}));
  EXPECT_TRUE(indexesToLoad(linear(0, 0), 0, 0, 0).empty());
}

TEST(CarouselMath, ToggleAndTiltedFlow) {
  // Values under half an item give their negation and values over it give the remainder to the
  // next whole item, mirrored for negative offsets; whole offsets give 0.
  EXPECT_DOUBLE_EQ(toggleForOffset(0.3), -0.3);
  EXPECT_DOUBLE_EQ(toggleForOffset(0.7), 0.3);
  EXPECT_DOUBLE_EQ(toggleForOffset(-0.3), 0.3);
  EXPECT_DOUBLE_EQ(toggleForOffset(-0.7), -0.3);
  EXPECT_DOUBLE_EQ(toggleForOffset(2.0), 0.0);
  // The tilt is offset minus toggle, clamped to -1..1. With toggle 0.5, offset 0 gives -0.5 and
  // offset 3 clamps to 1; with toggle -0.5, offset 0 gives 0.5.
  EXPECT_DOUBLE_EQ(toggledTilt(-1, 0.5), -1);
  EXPECT_DOUBLE_EQ(toggledTilt(0, 0.5), -0.5);
  EXPECT_DOUBLE_EQ(toggledTilt(1, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(toggledTilt(3, 0.5), 1);
  EXPECT_DOUBLE_EQ(toggledTilt(1, -0.5), 1);
  EXPECT_DOUBLE_EQ(toggledTilt(0, -0.5), 0.5);
  EXPECT_DOUBLE_EQ(toggledTilt(-1, -0.5), -0.5);
  EXPECT_DOUBLE_EQ(toggledTilt(-3, -0.5), -1);
}

TEST(CarouselMath, DepthOrderIsAStrictOrdering) {
  const std::vector<DepthKey> keys = {{0, 0}, {0, 100}, {-1, 50}, {0, -100}, {0, 100}};
  // Irreflexive and asymmetric, so the sort is well defined; equal views keep
  // their order.
  for (const auto& a : keys) {
    EXPECT_FALSE(drawsBefore(a, a, 0));
    for (const auto& b : keys) EXPECT_FALSE(drawsBefore(a, b, 0) && drawsBefore(b, a, 0));
  }
  // Index 2, whose first field is smaller, draws first. The three keys 100 away from the current
  // offset (1, 3 and 4) follow in input order, and the key at the current offset draws last.
  // Measured from 100 instead, the second key is the current one and so draws last.
  EXPECT_EQ(depthOrder(keys, 0), (std::vector<size_t>{2, 1, 3, 4, 0}));
  // Measured from the current item, not from zero.
  EXPECT_EQ(depthOrder({{0, 0}, {0, 100}}, 100), (std::vector<size_t>{0, 1}));
}
