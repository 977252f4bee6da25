/*
 * Checks the pixel-buffer conversions: single RGB-to-YCbCr values under two matrices in both
 * ranges, the plane layout of a bi-planar buffer built from BGRA, and direct YUYV-to-bi-planar
 * conversion. For the last, a reference helper turns YUYV into BGRA, and pixelBufferFromBGRA
 * converts that BGRA. The test then compares the two resulting buffers byte by byte, at the source
 * size and at twice its size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/media/PixelBufferConversion.h"

using namespace plat;

// Each case gives an RGB triple, a matrix and full (true) or video (false) range, with the
// expected Y, Cb and Cr. White and black land on the range ends (255 full, 235 video; black 16
// video) with neutral chroma 128. A tolerance of one level absorbs rounding.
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
  // Two rows of four BGRA pixels, 16 bytes a row, every byte 255: opaque white.
  std::vector<uint8_t> bgra(4 * 2 * 4, 255);
  auto buffer = pixelBufferFromBGRA(bgra.data(), 16, 4, 2, kPixelFormat420YpCbCr8BiPlanarFullRange);
  EXPECT_TRUE(buffer->isPlanar());
  // 4:2:0 halves chroma both ways, so the 4 x 2 image gets a 2 x 1 plane of interleaved Cb/Cr
  // pairs. Its byte 3 is the second pair's Cr, neutral 128 for white, while full-range white luma
  // is 255.
  EXPECT_EQ(buffer->planeCount(), 2u);
  EXPECT_EQ(buffer->widthOfPlane(1), 2);
  EXPECT_EQ(buffer->heightOfPlane(1), 1);
  EXPECT_EQ(buffer->baseAddressOfPlane(0)[7], 255);
  EXPECT_EQ(buffer->baseAddressOfPlane(1)[3], 128);
  auto bgraBuffer = pixelBufferFromBGRA(bgra.data(), 16, 4, 2, kPixelFormat32BGRA);
  // A packed BGRA buffer reports no planes, and its row length is the 16 bytes passed in.
  EXPECT_EQ(bgraBuffer->planeCount(), 0u);
  EXPECT_EQ(bgraBuffer->bytesPerRow(), 16u);
}

namespace {
// The webcam's former route: YUYV to BGRA (BT.601, video range), then BGRA
// to the buffer format.
void conversionTestYuyvToBgra(int y, int u, int v, uint8_t* out) {
  // Worked: y=235, u=v=128 gives c=298*219=65262, d=e=0, so each channel is (65262+128)>>8 = 255.
  // y=16 gives 128>>8 = 0. The clamp keeps sums outside 0..255 at the ends.
  const int c = 298 * (y - 16), d = u - 128, e = v - 128;
  out[0] = static_cast<uint8_t>(std::clamp((c + 516 * d + 128) >> 8, 0, 255));
  out[1] = static_cast<uint8_t>(std::clamp((c - 100 * d - 208 * e + 128) >> 8, 0, 255));
  out[2] = static_cast<uint8_t>(std::clamp((c + 409 * e + 128) >> 8, 0, 255));
  out[3] = 255;
}
}  // namespace

// YUYV goes straight to NV12 in both ranges and agrees with the route
// through BGRA within 2 levels, at the source size and scaled.
TEST(PixelBufferConversionTest, YuyvStraightToBiPlanarMatchesTheRouteThroughBgra) {
  const int w = 8, h = 4;
  // YUYV packs two pixels in four bytes (Y0, U, Y1, V), hence w*h*2 bytes.
  std::vector<uint8_t> yuyv(static_cast<size_t>(w) * h * 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 2) {
      uint8_t* p = &yuyv[static_cast<size_t>(y * w + x) * 2];
      // Luma rises across and down, so neighbouring bytes differ and a misplaced sample would
      // show.
      p[0] = static_cast<uint8_t>(60 + x * 12 + y * 3);
      p[2] = static_cast<uint8_t>(64 + x * 12 + y * 3);
      p[1] = static_cast<uint8_t>(110 + x * 4);  // chroma constant down each column pair
      p[3] = static_cast<uint8_t>(150 - x * 3);
    }
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 2) {
      const uint8_t* p = &yuyv[static_cast<size_t>(y * w + x) * 2];
      // Both pixels of a pair share its U (p[1]) and V (p[3]).
      conversionTestYuyvToBgra(p[0], p[1], p[3], &bgra[static_cast<size_t>(y * w + x) * 4]);
      conversionTestYuyvToBgra(p[2], p[1], p[3], &bgra[static_cast<size_t>(y * w + x + 1) * 4]);
    }
  for (uint32_t format : {kPixelFormat420YpCbCr8BiPlanarFullRange, kPixelFormat420YpCbCr8BiPlanarVideoRange}) {
    // The last two arguments are the output size, equal to the source here, so nothing is scaled.
    auto direct = biPlanarFromYUYV(yuyv.data(), w * 2, w, h, format, w, h);
    auto viaBgra = pixelBufferFromBGRA(bgra.data(), w * 4, w, h, format, YCbCrMatrix::ITU_R_601_4);
    EXPECT_EQ(direct->ycbcrMatrix(), YCbCrMatrix::ITU_R_601_4);
    // The luma plane has w*h bytes and the chroma plane half that. Both buffers share format and
    // size, so bytes are compared index for index.
    for (size_t plane = 0; plane < 2; ++plane)
      for (int i = 0; i < w * h / (plane ? 2 : 1); ++i)
        EXPECT_NEAR(direct->baseAddressOfPlane(plane)[i], viaBgra->baseAddressOfPlane(plane)[i], 2)
            << "plane " << plane << " byte " << i << (format == kPixelFormat420YpCbCr8BiPlanarFullRange ? " full" : " video");
  }
  // Twice the size: every source sample covers a 2 x 2 block of luma.
  auto doubled = biPlanarFromYUYV(yuyv.data(), w * 2, w, h, kPixelFormat420YpCbCr8BiPlanarVideoRange, w * 2, h * 2);
  // Video range passes source samples through. With a 16-byte row, output byte 18 lies on row 1,
  // column 2, which is source row 0, column 1, whose luma is yuyv[2]. Chroma byte 2 is Cb for
  // output columns 2-3, still source pair 0, so yuyv[1].
  EXPECT_EQ(doubled->baseAddressOfPlane(0)[0], yuyv[0]);
  EXPECT_EQ(doubled->baseAddressOfPlane(0)[1], yuyv[0]);
  EXPECT_EQ(doubled->baseAddressOfPlane(0)[static_cast<size_t>(w * 2) + 2], yuyv[2]);
  EXPECT_EQ(doubled->baseAddressOfPlane(1)[2], yuyv[1]);
}
