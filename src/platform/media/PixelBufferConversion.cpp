/*
 * Converts pixels into pixel buffers. rgbToYCbCr turns one RGB colour into YCbCr bytes for a
 * matrix and range. pixelBufferFromBGRA either copies BGRA rows, or walks the picture in 2x2
 * blocks, writing four luma samples and one averaged CbCr pair per block. biPlanarFromYUYV
 * resamples a YUYV picture by nearest neighbour into a 420 buffer, copying or stretching its
 * video-range values in integer arithmetic.
 */
#include "platform/media/PixelBufferConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat {

namespace {
// Rounds to nearest, then clamps, so values past 0 or 255 saturate instead of wrapping in the
// cast.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

void rgbToYCbCr(uint8_t r8, uint8_t g8, uint8_t b8, YCbCrMatrix matrix, bool fullRange, uint8_t out[3]) {
  // The luma weights of red and blue pick BT.601 or, for any other matrix, BT.709.
  const double kr = matrix == YCbCrMatrix::ITU_R_601_4 ? 0.299 : 0.2126;
  const double kb = matrix == YCbCrMatrix::ITU_R_601_4 ? 0.114 : 0.0722;
  const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
  const double y = kr * r + (1 - kr - kb) * g + kb * b;
  // Cb and Cr lie in -0.5..0.5. For example, pure blue under BT.709 gives y = 0.0722 and cb =
  // 0.9278 / 1.8556 = 0.5.
  const double cb = (b - y) / (2 * (1 - kb));
  const double cr = (r - y) / (2 * (1 - kr));
  if (fullRange) {
    out[0] = clampByte(y * 255);
    // Pure blue gives 128 + 127.5, which rounds to 256 and clamps to 255.
    out[1] = clampByte(128 + cb * 255);
    out[2] = clampByte(128 + cr * 255);
  } else {
    // Video range puts luma in 16..235 and chroma in 128 ± 112.
    out[0] = clampByte(16 + y * 219);
    out[1] = clampByte(128 + cb * 224);
    out[2] = clampByte(128 + cr * 224);
  }
}

std::shared_ptr<PixelBuffer> pixelBufferFromBGRA(const uint8_t* bgra, size_t bytesPerRow, int width, int height,
                                                 uint32_t format, YCbCrMatrix matrix) {
  if (format == kPixelFormat32BGRA) {
    auto buffer = PixelBuffer::createBGRA(width, height);
    // Rows are copied one at a time because the source stride may differ from the buffer's width x
    // 4.
    for (int y = 0; y < height; ++y)
      std::memcpy(buffer->baseAddress() + static_cast<size_t>(y) * buffer->bytesPerRow(),
                  bgra + static_cast<size_t>(y) * bytesPerRow, static_cast<size_t>(width) * 4);
    return buffer;
  }
  auto buffer = PixelBuffer::createBiPlanar(format, width, height);
  buffer->setYCbCrMatrix(matrix);
  const bool full = format == kPixelFormat420YpCbCr8BiPlanarFullRange;
  uint8_t* luma = buffer->baseAddressOfPlane(0);
  uint8_t* chroma = buffer->baseAddressOfPlane(1);
  const size_t lumaStride = buffer->bytesPerRowOfPlane(0), chromaStride = buffer->bytesPerRowOfPlane(1);
  // Steps by 2, so it relies on the even sizes that createBiPlanar asserts.
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      int cbSum = 0, crSum = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const uint8_t* p = bgra + static_cast<size_t>(y + dy) * bytesPerRow + static_cast<size_t>(x + dx) * 4;
          uint8_t ycc[3];
          rgbToYCbCr(p[2], p[1], p[0], matrix, full, ycc);
          luma[static_cast<size_t>(y + dy) * lumaStride + static_cast<size_t>(x + dx)] = ycc[0];
          cbSum += ycc[1];
          crSum += ycc[2];
        }
      // The pair for columns x and x+1 starts at byte x of chroma row y / 2.
      uint8_t* c = chroma + static_cast<size_t>(y / 2) * chromaStride + static_cast<size_t>(x);
      // Adding 2 rounds the mean of four to nearest. For example, a sum of 514 gives 129.
      c[0] = static_cast<uint8_t>((cbSum + 2) / 4);
      c[1] = static_cast<uint8_t>((crSum + 2) / 4);
    }
  }
  return buffer;
}

namespace {
// Video range to full range: 255/219 and 255/224 in 12-bit fixed point.
uint8_t fullRangeLuma(int y) { return static_cast<uint8_t>(std::clamp(((y - 16) * 4769 + 2048) >> 12, 0, 255)); }
// Stretches 128 ± 112 to the full byte. For example, 240 gives 112 x 4663 + 2048, which is 524304;
// shifted right by 12 that is 128, plus 128 makes 256, clamped to 255.
uint8_t fullRangeChroma(int c) {
  return static_cast<uint8_t>(std::clamp((((c - 128) * 4663 + 2048) >> 12) + 128, 0, 255));
}
}  // namespace

std::shared_ptr<PixelBuffer> biPlanarFromYUYV(const uint8_t* yuyv, size_t bytesPerLine, int sourceWidth,
                                              int sourceHeight, uint32_t format, int width, int height) {
  auto buffer = PixelBuffer::createBiPlanar(format, width, height);
  // A YUYV source is tagged BT.601 whatever the output range.
  buffer->setYCbCrMatrix(YCbCrMatrix::ITU_R_601_4);
  const bool full = format == kPixelFormat420YpCbCr8BiPlanarFullRange;
  std::vector<int> sourceX(static_cast<size_t>(width));
  // Source columns are computed once per output column. For example, with sourceWidth 640 and
  // width 320, x = 1 reads column 2.
  for (int x = 0; x < width; ++x) sourceX[static_cast<size_t>(x)] = std::min(sourceWidth - 1, x * sourceWidth / width);
  // The min keeps the last rows inside the source when scaling up. y + 1 is always a row of the
  // output because height is even.
  auto sourceRow = [&](int y) { return yuyv + static_cast<size_t>(std::min(sourceHeight - 1, y * sourceHeight / height)) * bytesPerLine; };
  uint8_t* luma = buffer->baseAddressOfPlane(0);
  uint8_t* chroma = buffer->baseAddressOfPlane(1);
  const size_t lumaStride = buffer->bytesPerRowOfPlane(0), chromaStride = buffer->bytesPerRowOfPlane(1);
  for (int y = 0; y < height; y += 2) {
    const uint8_t* rows[2] = {sourceRow(y), sourceRow(y + 1)};
    for (int dy = 0; dy < 2; ++dy) {
      uint8_t* out = luma + static_cast<size_t>(y + dy) * lumaStride;
      for (int x = 0; x < width; ++x) {
        const int value = rows[dy][static_cast<size_t>(sourceX[static_cast<size_t>(x)]) * 2];
        // Luma of source pixel sx sits at byte sx x 2. Full range stretches it, so 235 maps to
        // 255.
        out[x] = full ? fullRangeLuma(value) : static_cast<uint8_t>(value);
      }
    }
    uint8_t* out = chroma + static_cast<size_t>(y / 2) * chromaStride;
    for (int x = 0; x < width; x += 2) {
      // The pair that holds the block's left sample: Y0 U Y1 V.
      const size_t pair = static_cast<size_t>(sourceX[static_cast<size_t>(x)] & ~1) * 2;
      // Averages the two source rows' samples, with halves rounding up.
      const int cb = (rows[0][pair + 1] + rows[1][pair + 1] + 1) / 2;
      const int cr = (rows[0][pair + 3] + rows[1][pair + 3] + 1) / 2;
      out[x] = full ? fullRangeChroma(cb) : static_cast<uint8_t>(cb);
      out[x + 1] = full ? fullRangeChroma(cr) : static_cast<uint8_t>(cr);
    }
  }
  return buffer;
}

}  // namespace plat
