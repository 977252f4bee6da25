#include <gtest/gtest.h>

#include "app/VXHomeVexloGeometry.h"
#include "app/VXMascotRandom.h"

namespace {

TEST(MascotGaze, TiltMapsToPupilOffsets) {
  const plat::Size eye{60, 60};
  struct Case {
    double ax, ay;
    double dx, dy;  // pupil offset from the eye's middle, in points
  } cases[] = {
      {0, -1, 0, -12},            // upright: 12 points up
      {0, 0, 0, 12 * 0.333330},   // flat: 4 points down
      {0, -0.5, 0, 0},            // the knee of the curve
      {0.5, -0.75, -6, -6},       // tilted right, leaning back
      {-1, 0.5, 12, 12 * 0.66666},
      {0, -0.25, 0, 12 * 0.166665},
  };
  for (const auto& c : cases) {
    plat::Point p = app::pupilCenter(eye, app::stareForAcceleration(c.ax, c.ay));
    EXPECT_NEAR(p.x - 30, c.dx, 1e-6) << c.ax << "," << c.ay;
    EXPECT_NEAR(p.y - 30, c.dy, 1e-6) << c.ax << "," << c.ay;
  }
}

TEST(MascotGaze, OnlyOuterEyesSwayOnTheHomeMascot) {
  std::vector<int> swaying;
  for (int i = 0; i < app::kMascotEyeCount; ++i)
    if (app::eyeSways(app::kMascotEyes[i].center.x, 305)) swaying.push_back(i);
  EXPECT_EQ(swaying, (std::vector<int>{0, 1, 2, 3, 8, 9, 10}));
}

TEST(MascotRandom, SeededSourceRepeatsAndStaysInRange) {
  app::VXMascotRandom a(1234), b(1234), c(99);
  std::vector<long> first, second;
  bool differs = false;
  for (int i = 0; i < 200; ++i) {
    long x = a.pick(20, 5);
    first.push_back(x);
    second.push_back(b.pick(20, 5));
    if (c.pick(20, 5) != x) differs = true;
    EXPECT_GE(x, 5);
    EXPECT_LE(x, 24);
  }
  EXPECT_EQ(first, second);
  EXPECT_TRUE(differs);
  // The program's seed: whole seconds since 2001, remainder 65536.
  EXPECT_EQ(app::VXMascotRandom::seedFromWallClock(978307200.0 + 65536 * 3 + 17.9), 17u);
}

}  // namespace
