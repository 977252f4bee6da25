/*
 * Checks the tent blur: how a blur level maps to a kernel size, and how tentConvolve spreads a
 * single bright pixel, repeats edge pixels, copies with a kernel of one and refuses even kernels
 * or a row stride too short for the width.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/TentBlur.h"

namespace {

TEST(TentBlurTest, KernelSizeForLevel) {
  const struct {
    float level;
    int size;
  } cases[] = {{0.2f, 21}, {1.0f, 101}, {1.5f, 51}, {-0.1f, 51}, {0.0f, 1}, {0.5f, 51}, {0.07f, 7}};
  for (const auto& c : cases) EXPECT_EQ(plat::tentKernelSizeForLevel(c.level), c.size) << c.level;
}

TEST(TentBlurTest, SpreadsAPointWithTentWeightsAndKeepsFlatAreas) {
  const int w = 9, h = 9;
  std::vector<uint8_t> src(w * h * 4, 0), dst(w * h * 4, 0);
  for (int i = 0; i < w * h; ++i) src[i * 4 + 3] = 255;  // opaque black
  src[(4 * w + 4) * 4 + 0] = 255;                         // one red pixel in the middle
  ASSERT_EQ(plat::tentConvolve(src.data(), dst.data(), w, h, w * 4, 3, 3), plat::TentBlurResult::Ok);
  // Weights 1 2 1 on each axis, 16 in all.
  auto red = [&](int x, int y) { return dst[(y * w + x) * 4]; };
  // With 3 x 3 weights totalling 16, the middle gets 255 × 4 (= 1020, plus 8 to round) / 16 = 64;
  // a side neighbour gets 32 and a corner gets 16.
  EXPECT_EQ(red(4, 4), (255 * 4 + 8) / 16);
  EXPECT_EQ(red(3, 4), (255 * 2 + 8) / 16);
  EXPECT_EQ(red(3, 3), (255 + 8) / 16);
  EXPECT_EQ(red(2, 4), 0);
  for (int i = 0; i < w * h; ++i) EXPECT_EQ(dst[i * 4 + 3], 255) << "a flat channel stays flat";
}

TEST(TentBlurTest, EdgesRepeatAndKernelOneCopiesAndBadKernelsAreRefused) {
  const int w = 4, h = 1;
  std::vector<uint8_t> src = {100, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}, dst(16);
  ASSERT_EQ(plat::tentConvolve(src.data(), dst.data(), w, h, w * 4, 3, 1), plat::TentBlurResult::Ok);
  // The edge pixel counts as its own left neighbour: (100 + 2 × 100 + 0) = 300, plus 2 to round, /
  // 4 = 75.
  EXPECT_EQ(dst[0], (100 * 3 + 2) / 4) << "the left neighbour beyond the edge is the edge pixel";
  ASSERT_EQ(plat::tentConvolve(src.data(), dst.data(), w, h, w * 4, 1, 1), plat::TentBlurResult::Ok);
  EXPECT_EQ(dst, src);
  EXPECT_EQ(plat::tentConvolve(src.data(), dst.data(), w, h, w * 4, 4, 1), plat::TentBlurResult::InvalidKernelSize);
  // A stride of 8 bytes is shorter than one 4-pixel row of 16 bytes.
  EXPECT_EQ(plat::tentConvolve(src.data(), dst.data(), w, h, 8, 3, 3), plat::TentBlurResult::InvalidParameter);
}

}  // namespace
