/*
 * Checks PhoneFit, which scales the 320 x 568 phone uniformly into a window, filling one axis and
 * centring on the other, converts window points back to phone points, and clamps drags to the
 * screen's edges.
 */
#include <gtest/gtest.h>

#include "platform/ui/PhoneFit.h"

using namespace plat;

namespace {

const Size kPhone{320, 568};

struct FitCase {
  const char* name;
  Size window;
  Rect shown;
};

TEST(PhoneFit, TheScreenFillsTheWindowOneWayAndIsCentredTheOther) {
  // Worked example: for 640 x 568 the scale is min(640/320, 568/568) = 1, so 320 wide centred at
  // (640 - 320) / 2 = 160; for 400 x 284 the scale is 0.5, giving 160 x 284 at x = 120.
  const FitCase cases[] = {
      {"the phone's own size", {320, 568}, Rect(0, 0, 320, 568)},
      {"twice as large", {640, 1136}, Rect(0, 0, 640, 1136)},
      {"wider: bars left and right", {640, 568}, Rect(160, 0, 320, 568)},
      {"taller: bars above and below", {320, 1000}, Rect(0, 216, 320, 568)},
      {"smaller and wide", {400, 284}, Rect(120, 0, 160, 284)},
      {"no window", {0, 0}, Rect(0, 0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(PhoneFit(kPhone, c.window).shownRect(), c.shown) << c.name;
}

TEST(PhoneFit, TheMouseLandsOnThePhonePointUnderIt) {
  const PhoneFit wide(kPhone, {640, 568}), twice(kPhone, {640, 1136}), tall(kPhone, {320, 1000});
  // Window points map back by subtracting the offset and dividing by the scale: (320, 284) becomes
  // (160, 284).
  EXPECT_EQ(wide.pointAt({160, 0}), (Point{0, 0}));
  EXPECT_EQ(wide.pointAt({320, 284}), (Point{160, 284}));
  EXPECT_EQ(wide.pointAt({479, 567}), (Point{319, 567}));
  EXPECT_EQ(twice.pointAt({320, 568}), (Point{160, 284})) << "twice the size, half the points per unit";
  EXPECT_EQ(twice.pointAt({2, 4}), (Point{1, 2}));
  EXPECT_EQ(tall.pointAt({160, 216}), (Point{160, 0}));
  // Over the bars there is no phone point.
  EXPECT_FALSE(wide.pointAt({159.5, 284}));
  // 480 is the right edge itself, 160 + 320, and is outside while 479 maps to 319, so the shown
  // area is half-open.
  EXPECT_FALSE(wide.pointAt({480, 284}));
  EXPECT_FALSE(tall.pointAt({160, 100}));
  EXPECT_FALSE(tall.pointAt({160, 784}));
}

TEST(PhoneFit, ADragOffTheScreenSlidesAlongItsEdge) {
  const PhoneFit wide(kPhone, {640, 568});
  // Clamping moves x = 20 to 0 and (600, -40) to (320, 0); unlike pointAt, the far edge 320 is
  // reachable here.
  EXPECT_EQ(wide.clampedPointAt({20, 100}), (Point{0, 100}));
  EXPECT_EQ(wide.clampedPointAt({600, -40}), (Point{320, 0}));
  EXPECT_EQ(wide.clampedPointAt({320, 284}), (Point{160, 284}));
}

}  // namespace
