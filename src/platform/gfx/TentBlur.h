#pragma once
// A tent (triangle) blur over 8-bit, four-channel pixels: each channel of an
// output pixel is the weighted mean of the kernel x kernel neighbourhood,
// the weights falling linearly from the centre (r + 1 - |d| on each axis,
// r = kernel / 2). Pixels beyond the edges repeat the edge pixel. Done as two
// separable passes with exact integer sums, rounded once at the end.
// Pure function; any thread.
#include <cstddef>
#include <cstdint>

namespace plat {

enum class TentBlurResult : int { Ok = 0, InvalidKernelSize = -21767, InvalidParameter = -21773 };

// The kernel the countdown's blur uses for a level: (int)(level * 100), or
// 50 outside 0..1, then made odd (lowest bit set).
int tentKernelSizeForLevel(float level);

// Blurs `src` into `dst` (both width x height, `rowBytes` apart; they may not
// overlap). The kernel must be odd and at least 1.
[[nodiscard]] TentBlurResult tentConvolve(const uint8_t* src, uint8_t* dst, int width, int height, size_t rowBytes,
                                          int kernelWidth, int kernelHeight);

}  // namespace plat
