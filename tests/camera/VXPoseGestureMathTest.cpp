/*
 * Pins down the pose guide's gesture arithmetic. It covers how a pinch scale is rubber-banded and
 * settled, how a position past the 320-point area is softened for pinches and stopped for drags,
 * and when a one-finger stroke counts as a sideways flick. It also covers how a view transform
 * becomes a normalised placement and the easing weights for face following. Each test feeds a
 * table of inputs and compares exact or near-exact outputs, so changing any constant in the math
 * shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camera/VXPoseGestureMath.h"

namespace {

using camera::VXPoseGestureMath;
using camera::VXSwipe;

TEST(VXPoseGestureMathTest, PinchRubberBandAndSettling) {
  struct Case {
    double raw, shown, settled;
  } cases[] = {
      {1.0, 1.0, 1.0},   {2.0, 2.0, 2.0},  {2.5, 2.0 * std::sqrt(1.25), 2.0}, {2.88, 2.4, 2.0},
      {3.0, 2.4, 2.0},   {0.3, 0.3, 0.3},  {0.2, 0.3 * std::sqrt(0.2 / 0.3), 0.3},
      {0.192, 0.3 * std::sqrt(0.192 / 0.3), 0.3}, {0.1, 0.24, 0.3},
  };
  for (const Case& c : cases) {
    const double shown = VXPoseGestureMath::pinchScale(c.raw);
    EXPECT_NEAR(shown, c.shown, 1e-9) << c.raw;
    EXPECT_NEAR(VXPoseGestureMath::settledScale(shown), c.settled, 1e-9) << c.raw;
  }
}

// x = 350 is 30 points past 320: a pinch keeps half the overshoot (335) and a drag a third (330).
// At 500 the pinch gives 320 + 90 = 410 while the drag stops at 350, thirty points out; on the
// left, −90 gives −45 and −30.
TEST(VXPoseGestureMathTest, EdgesSoftenPinchesAndStopDragsThirtyPointsOut) {
  struct Case {
    double x, pinch, drag;
  } cases[] = {{160, 160, 160}, {-90, -45, -30}, {-30, -15, -10}, {320, 320, 320}, {350, 335, 330}, {500, 410, 350}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(VXPoseGestureMath::pinchCoordinate(c.x, 320), c.pinch) << c.x;
    EXPECT_DOUBLE_EQ(VXPoseGestureMath::dragCoordinate(c.x, 320), c.drag) << c.x;
  }
}

// Speed is distance over time: 100 points in 0.2 s is 500 a second, 80 in 0.2 s meets the 400
// floor exactly and counts, and 70 does not. 0.04 s is too quick and 0.31 s too slow whatever the
// speed. 51.9 passes where the faster 50.9 fails, so the distance check works on whole points.
TEST(VXPoseGestureMathTest, SwipeClassification) {
  struct Case {
    double dx, dy, dt;
    VXSwipe swipe;
  } cases[] = {
      {100, 0, 0.2, VXSwipe::Right},  // 500 points a second
      {-100, 10, 0.2, VXSwipe::Left},
      {100, 0, 0.04, VXSwipe::None},  // too quick to be a flick
      {100, 0, 0.31, VXSwipe::None},
      {51.9, 0, 0.1, VXSwipe::Right},
      {50.9, 0, 0.05, VXSwipe::None},  // 50 whole points
      {90, 60, 0.1, VXSwipe::None},    // not mostly sideways
      {70, 0, 0.2, VXSwipe::None},     // 350 points a second
      {80, 0, 0.2, VXSwipe::Right},    // 400 exactly
  };
  for (const Case& c : cases)
    EXPECT_EQ(VXPoseGestureMath::swipe(c.dx, c.dy, c.dt), c.swipe) << c.dx << " in " << c.dt;
}

// The guide at the middle of a 320 x 568 view gives centre (0.5, 0.5). With each axis length 0.5,
// layer sizes 2.0 and 1.5 become scales 1.0 and 0.75, although the quarter turn leaves the
// transform's cosine at zero.
TEST(VXPoseGestureMathTest, PlacementUsesEachAxisLengthForTheLayerScale) {
  // A pose turned a quarter: its scales are still its lengths, never a
  // cosine that vanishes.
  const plat::AffineTransform t = plat::AffineTransform::scaling(0.5, 0.5).concat(plat::AffineTransform::rotation(M_PI / 2));
  auto p = VXPoseGestureMath::placement({160, 284}, t, {320, 568}, {2.0, 1.5});
  EXPECT_DOUBLE_EQ(p.center.x, 0.5);
  EXPECT_DOUBLE_EQ(p.center.y, 0.5);
  EXPECT_NEAR(p.scaleWidth, 1.0, 1e-9);
  EXPECT_NEAR(p.scaleHeight, 0.75, 1e-9);
  EXPECT_NEAR(p.angle, M_PI / 2, 1e-9);
  EXPECT_NEAR(VXPoseGestureMath::meanScale(t), 0.5, 1e-9);
  // An empty view gives the centre, not a division by zero.
  EXPECT_DOUBLE_EQ(VXPoseGestureMath::placement({10, 10}, t, {0, 0}, {1, 1}).center.x, 0.5);
}

// The weights climb to 1 in steps that shrink by 0.0625 each tick: 0.34375, then +0.28125,
// +0.21875 and +0.15625.
TEST(VXPoseGestureMathTest, FaceFollowEasesInOverFourTicks) {
  const double want[] = {0.34375, 0.625, 0.84375, 1.0};
  for (int tick = 1; tick <= 4; ++tick) EXPECT_DOUBLE_EQ(VXPoseGestureMath::easing(tick), want[tick - 1]);
}

}  // namespace
