/*
 * Bilinear resize of 4-byte pixels. Each destination pixel centre is mapped back into the source,
 * and the two nearest columns and rows found there are blended channel by channel, weighted by the
 * fractional position. Row strides are given separately, so padded rows on either side are stepped
 * over.
 */
#include "pix/PixResample.h"

#include <algorithm>
#include <cmath>

namespace pix {

void resamplePixels(const uint8_t* source, int sourceWidth, int sourceHeight, size_t sourceBytesPerRow,
                    uint8_t* destination, int destinationWidth, int destinationHeight,
                    size_t destinationBytesPerRow) {
  const float sx = static_cast<float>(sourceWidth) / static_cast<float>(destinationWidth);
  const float sy = static_cast<float>(sourceHeight) / static_cast<float>(destinationHeight);
  for (int y = 0; y < destinationHeight; ++y) {
    // Centres are matched and then clamped to the edge pixels. Example, width 4 down to 2: sx = 2,
    // so x = 0 gives fx = 0.5 and an even blend of pixels 0 and 1. In the other direction, 2 up to
    // 4: x = 0 gives fx = -0.25, which clamps to pixel 0.
    float fy = std::clamp((static_cast<float>(y) + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(sourceHeight - 1));
    int y0 = static_cast<int>(fy);
    int y1 = std::min(y0 + 1, sourceHeight - 1);
    float wy = fy - static_cast<float>(y0);
    const uint8_t* row0 = source + static_cast<size_t>(y0) * sourceBytesPerRow;
    const uint8_t* row1 = source + static_cast<size_t>(y1) * sourceBytesPerRow;
    uint8_t* out = destination + static_cast<size_t>(y) * destinationBytesPerRow;
    for (int x = 0; x < destinationWidth; ++x) {
      float fx = std::clamp((static_cast<float>(x) + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(sourceWidth - 1));
      int x0 = static_cast<int>(fx);
      int x1 = std::min(x0 + 1, sourceWidth - 1);
      float wx = fx - static_cast<float>(x0);
      for (int c = 0; c < 4; ++c) {
        float top = row0[x0 * 4 + c] * (1 - wx) + row0[x1 * 4 + c] * wx;
        float bottom = row1[x0 * 4 + c] * (1 - wx) + row1[x1 * 4 + c] * wx;
        out[x * 4 + c] = static_cast<uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
      }
    }
  }
}

}  // namespace pix
