/*
 * Checks the kernel and the buffers, then blurs in two passes. The horizontal pass stores
 * unnormalised weighted sums in a width x height x 4 buffer. The vertical pass weights those sums
 * again and divides once by both axes' weight totals.
 */
#include "platform/gfx/TentBlur.h"

#include <algorithm>
#include <vector>

namespace plat {

int tentKernelSizeForLevel(float level) {
  // Examples: 0.25 gives 25, already odd; 0.5 gives 50, made 51; 1 gives 101; -1 or 2 give 50,
  // made 51.
  int size = (level < 0 || level > 1) ? 50 : static_cast<int>(level * 100);
  return size | 1;
}

TentBlurResult tentConvolve(const uint8_t* src, uint8_t* dst, int width, int height, size_t rowBytes,
                            int kernelWidth, int kernelHeight) {
  if (kernelWidth < 1 || kernelHeight < 1 || kernelWidth % 2 == 0 || kernelHeight % 2 == 0)
    return TentBlurResult::InvalidKernelSize;
  if (!src || !dst || width <= 0 || height <= 0 || rowBytes < static_cast<size_t>(width) * 4)
    return TentBlurResult::InvalidParameter;
  const int rx = kernelWidth / 2, ry = kernelHeight / 2;
  // Each axis's weights sum to (r + 1)^2: for r = 2 they are 1, 2, 3, 2, 1, totalling 9, so a 5x5
  // kernel divides by 81.
  const uint64_t normX = static_cast<uint64_t>(rx + 1) * (rx + 1), normY = static_cast<uint64_t>(ry + 1) * (ry + 1);
  const uint64_t norm = normX * normY;
  // Horizontal pass: unnormalised sums.
  std::vector<uint32_t> rows(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = src + static_cast<size_t>(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int d = -rx; d <= rx; ++d) {
        const int sx = std::clamp(x + d, 0, width - 1);
        const uint32_t w = static_cast<uint32_t>(rx + 1 - std::abs(d));
        for (int c = 0; c < 4; ++c) sum[c] += w * line[sx * 4 + c];
      }
      for (int c = 0; c < 4; ++c) rows[(static_cast<size_t>(y) * width + x) * 4 + c] = sum[c];
    }
  }
  // Vertical pass, rounded to nearest.
  for (int y = 0; y < height; ++y) {
    uint8_t* out = dst + static_cast<size_t>(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int d = -ry; d <= ry; ++d) {
        const int sy = std::clamp(y + d, 0, height - 1);
        const uint64_t w = static_cast<uint64_t>(ry + 1 - std::abs(d));
        for (int c = 0; c < 4; ++c) sum[c] += w * rows[(static_cast<size_t>(sy) * width + x) * 4 + c];
      }
      // Adding half the divisor rounds to nearest; a flat image of value 200 sums to 200 * norm
      // and comes back as exactly 200.
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = static_cast<uint8_t>((sum[c] + norm / 2) / norm);
    }
  }
  return TentBlurResult::Ok;
}

}  // namespace plat
