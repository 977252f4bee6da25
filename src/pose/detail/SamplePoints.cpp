#include "pose/detail/SamplePoints.h"

#include <cmath>

namespace pose::detail {

namespace {

// Fixed point with 16 bits of fraction, rounded.
int64_t fixedOf(double v) { return std::llround(v * 65536.0); }

}  // namespace

std::vector<int64_t> samplePoints(int from, int to, double start, double length, int texels, bool stepped) {
  std::vector<int64_t> out;
  if (to <= from) return out;
  out.reserve(static_cast<size_t>(to - from));
  const double scale = texels / length;
  const int64_t step = fixedOf(scale);  // texels per target pixel
  // Fixed-point steps drift from the exact mapping with the distance from
  // where it is anchored; the library corrects the offset (a few rounds at
  // most) until the middle of the drawn span maps exactly.
  const double middle = (from + to) / 2.0;
  int64_t offset = fixedOf(-start * scale);
  for (int round = 0; round < 5; ++round) {
    const int64_t mapped = ((step * fixedOf(middle) + 0x8000) >> 16) + offset;
    const int64_t error = fixedOf(mapped / 65536.0 - (middle - start) * scale);
    if (error == 0) break;
    offset -= error;
  }
  auto map = [&](int i) { return ((step * ((int64_t(i) << 16) + 0x8000) + 0x8000) >> 16) + offset; };
  int64_t walked = map(from);
  for (int i = from; i < to; ++i, walked += step) out.push_back(stepped ? walked : map(i));
  return out;
}

}  // namespace pose::detail
