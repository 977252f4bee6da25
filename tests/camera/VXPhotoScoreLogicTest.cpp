/*
 * Tests VXPhotoScoreObject's static scoring steps one at a time: the star bands, the brightness
 * and edge-density factors, grey conversion with orientation, sketch edges, outline comparison and
 * the combined score. flat builds solid grey images that serve both as photos and as outlines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/VXPhotoScoreObject.h"
#include "platform/gfx/Image.h"

namespace photo_score_test {

using camera::VXPhotoScoreObject;

// Returns a fully opaque image of one grey level.
std::shared_ptr<plat::Image> flat(int w, int h, uint8_t v) {
  auto image = plat::Image::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->setPixel(x, y, {v, v, v, 255});
  return image;
}

TEST(VXPhotoScoreTest, StarThresholds) {
  // The bands are 0–29 for one star, 30–69 for two and 70–100 for three.
  const int table[][2] = {{0, 1}, {29, 1}, {30, 2}, {69, 2}, {70, 3}, {100, 3}};
  for (const auto& t : table) EXPECT_EQ(VXPhotoScoreObject::starsForScore(t[0]), t[1]) << t[0];
}

TEST(VXPhotoScoreTest, BrightnessAndEdgeDensityFactors) {
  const struct {
    uint8_t level;
    float factor;
  } brightness[] = {{128, 1.0f}, {255, 0.8f}, {0, 0.8f}, {25, 25 / 255.0f + 0.8f}, {230, 1.8f - 230 / 255.0f}};
  for (const auto& b : brightness) {
    std::vector<uint8_t> gray(64 * 64, b.level);
    EXPECT_NEAR(VXPhotoScoreObject::checkBrightness(gray.data(), 64, 64, 64), b.factor, 1e-5) << int(b.level);
  }
  std::vector<uint8_t> none(64 * 64, 0), all(64 * 64, 255);
  // An image with no edges at all gives 0.2.
  EXPECT_NEAR(VXPhotoScoreObject::checkNoise(none.data(), 64, 64, 64), 0.2f, 1e-6);
  EXPECT_LT(VXPhotoScoreObject::checkNoise(all.data(), 64, 64, 64), 0.5f) << "a photo of nothing but edges";
  // Too small to measure: neutral, never a division by zero.
  for (int side : {1, 4, 5, 7}) {
    std::vector<uint8_t> tiny(static_cast<size_t>(side * side), 255);
    const float n = VXPhotoScoreObject::checkNoise(tiny.data(), side, side, static_cast<size_t>(side));
    EXPECT_TRUE(std::isfinite(n)) << side;
    EXPECT_FLOAT_EQ(n, 1.0f) << side;
  }
  EXPECT_FLOAT_EQ(VXPhotoScoreObject::checkBrightness(nullptr, 0, 0, 0), 1.0f);
}

TEST(VXPhotoScoreTest, FlatPhotoWithEmptyOutlineScoresZeroAndOutlineOnEdgesScoresHigh) {
  auto grey = flat(120, 160, 128);
  auto emptyOutline = flat(60, 80, 0);
  EXPECT_EQ(VXPhotoScoreObject::scoreWithPhoto(*grey, *emptyOutline, false, 0, false), 0);
  // The same input gives 1 here, which matches starsForScore(0).
  EXPECT_EQ(VXPhotoScoreObject::GetScoreWithPhoto(*grey, *emptyOutline, false, 0, false), 1);

  // Stripes: strong vertical edges every 8 pixels; the outline traces them.
  auto stripes = plat::Image::create(120, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      // The stripes are 8 wide and alternate 30 and 230; column 64 starts a dark stripe right
      // after a bright one, so the outline line sits on an edge.
      const uint8_t v = (x / 8) % 2 ? 230 : 30;
      stripes->setPixel(x, y, {v, v, v, 255});
    }
  auto outline = flat(120, 160, 0);
  for (int y = 10; y < 150; ++y) outline->setPixel(64, y, {255, 255, 255, 255});
  std::vector<uint8_t> edges;
  int w = 0, h = 0;
  edges = VXPhotoScoreObject::convertGray(*stripes, 0, false, &w, &h);
  ASSERT_EQ(w, 120);
  // Arguments go height, width, row stride.
  VXPhotoScoreObject::processSketch(edges.data(), h, w, static_cast<size_t>(w));
  EXPECT_FLOAT_EQ(VXPhotoScoreObject::comparePose(edges.data(), h, w, static_cast<size_t>(w), *outline), 1.0f);
  EXPECT_FLOAT_EQ(VXPhotoScoreObject::comparePose(edges.data(), h, w, static_cast<size_t>(w), *flat(3, 3, 255)), 0.0f)
      << "an outline too small for its margin counts nothing";
  int sw = 0, sh = 0;
  VXPhotoScoreObject::convertGray(*stripes, 1, false, &sw, &sh);
  EXPECT_EQ(sw, 160) << "orientation 1 swaps the sides";
  EXPECT_EQ(sh, 120);

  // A tiny photo scores without faults.
  const int tiny = VXPhotoScoreObject::scoreWithPhoto(*flat(3, 3, 128), *flat(2, 2, 255), false, 0, true);
  EXPECT_GE(tiny, 0);
  EXPECT_LE(tiny, 100);
}

}  // namespace photo_score_test
