#include <gtest/gtest.h>

#include "platform/media/PixelBufferConversion.h"

using namespace plat;

TEST(PixelBufferConversionTest, YCbCrValuesForBothRanges) {
  struct Case {
    uint8_t r, g, b;
    YCbCrMatrix matrix;
    bool full;
    uint8_t y, cb, cr;
  } cases[] = {
      {255, 255, 255, YCbCrMatrix::ITU_R_709_2, true, 255, 128, 128},
      {0, 0, 0, YCbCrMatrix::ITU_R_709_2, false, 16, 128, 128},
      {255, 255, 255, YCbCrMatrix::ITU_R_601_4, false, 235, 128, 128},
      {255, 0, 0, YCbCrMatrix::ITU_R_601_4, true, 76, 85, 255},
      {255, 0, 0, YCbCrMatrix::ITU_R_709_2, false, 63, 102, 240},
  };
  for (const auto& c : cases) {
    uint8_t out[3];
    rgbToYCbCr(c.r, c.g, c.b, c.matrix, c.full, out);
    EXPECT_NEAR(out[0], c.y, 1);
    EXPECT_NEAR(out[1], c.cb, 1);
    EXPECT_NEAR(out[2], c.cr, 1);
  }
}

TEST(PixelBufferConversionTest, BiPlanarLayout) {
  std::vector<uint8_t> bgra(4 * 2 * 4, 255);
  auto buffer = pixelBufferFromBGRA(bgra.data(), 16, 4, 2, kPixelFormat420YpCbCr8BiPlanarFullRange);
  EXPECT_TRUE(buffer->isPlanar());
  EXPECT_EQ(buffer->planeCount(), 2u);
  EXPECT_EQ(buffer->widthOfPlane(1), 2);
  EXPECT_EQ(buffer->heightOfPlane(1), 1);
  EXPECT_EQ(buffer->baseAddressOfPlane(0)[7], 255);
  EXPECT_EQ(buffer->baseAddressOfPlane(1)[3], 128);
  auto bgraBuffer = pixelBufferFromBGRA(bgra.data(), 16, 4, 2, kPixelFormat32BGRA);
  EXPECT_EQ(bgraBuffer->planeCount(), 0u);
  EXPECT_EQ(bgraBuffer->bytesPerRow(), 16u);
}
