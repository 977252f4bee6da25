#include "pose/detail/LayerBlender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/Assert.h"
#include "pose/detail/SamplePoints.h"

namespace pose::detail {

namespace {

// Where one target column (or row) samples the texture: the two texels
// either side of the sample point, the weight of the second in 1/256
// steps (7 bits of fraction, as the drawing library keeps), and how much of
// the target pixel the layer rectangle covers (0..256).
struct Tap {
  int first, second;
  float weight;  // a whole number 0..254, kept as the float it is used as
  int coverage;
};

// Taps for target pixels [from, to) of a rectangle [start, start + length)
// that stretches `texels` texels. Edges are padded: samples past the ends
// take the end texel.
std::vector<Tap> taps(int from, int to, double start, double length, int texels, bool stepped) {
  std::vector<Tap> out;
  out.reserve(static_cast<size_t>(to - from));
  const auto points = samplePoints(from, to, start, length, texels, stepped);
  // Rectangle edges in 1/256 pixel, as the path is kept.
  const int64_t edge0 = std::llround(start * 256), edge1 = std::llround((start + length) * 256);
  for (int i = from; i < to; ++i) {
    // In texel-centre space.
    const int64_t pos = points[size_t(i - from)] - 0x8000;
    const int64_t floorPos = pos >> 16;  // arithmetic shift: floor
    const int first = static_cast<int>(std::clamp<int64_t>(floorPos, 0, texels - 1));
    const int second = static_cast<int>(std::clamp<int64_t>(floorPos + 1, 0, texels - 1));
    const float weight = static_cast<float>(((pos >> 9) & 0x7f) << 1);
    const int64_t cover =
        std::min<int64_t>(edge1, (int64_t(i) + 1) * 256) - std::max<int64_t>(edge0, int64_t(i) * 256);
    out.push_back({first, second, weight, static_cast<int>(std::clamp<int64_t>(cover, 0, 256))});
  }
  return out;
}

inline uint32_t channel(uint32_t p, int shift) { return (p >> shift) & 0xff; }

// x * a / 255, rounded, for bytes.
inline uint32_t mulByte(uint32_t x, uint32_t a) {
  uint32_t t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

// x / 255 for x in 0..255 * 255, rounded.
inline uint32_t divOne(int32_t x) {
  uint32_t t = static_cast<uint32_t>(std::clamp(x, 0, 255 * 255)) + 0x80;
  return (t + (t >> 8)) >> 8;
}

// The separable blend functions on premultiplied values (colour and alpha
// of the destination d, da and the source s, sa), in units of 255 * 255.
// Multiply and screen take shorter roads below.
template <plat::BlendMode Mode>
inline int32_t blend(int32_t d, int32_t da, int32_t s, int32_t sa) {
  if constexpr (Mode == plat::BlendMode::Overlay) {
    return 2 * d < da ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s);
  } else if constexpr (Mode == plat::BlendMode::Darken) {
    return std::min(s * da, d * sa);
  } else if constexpr (Mode == plat::BlendMode::Lighten) {
    return std::max(s * da, d * sa);
  } else {
    static_assert(Mode == plat::BlendMode::HardLight);
    return 2 * s < sa ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s);
  }
}

// Channels as float lanes, in memory order. Every value met below is an
// integer under 2^24 (a byte times at most 256 times 256), which floats
// hold exactly, so the sums and the final truncation are the same as in
// integers.
using Floats = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));
using Quad = uint8_t __attribute__((vector_size(4)));

inline Floats lanesOf(uint32_t p) {
#if defined(__SSE2__)
  // Widened by unpacking; the generic conversion converts lane by lane.
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(p));
  return reinterpret_cast<Floats>(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)));
#else
  Quad q;
  std::memcpy(&q, &p, sizeof q);
  return __builtin_convertvector(q, Floats);
#endif
}

// A texel mixed between two texture rows: each channel times 256.
inline Floats mixRows(uint32_t top, uint32_t bottom, float wy) {
  return lanesOf(top) * (256 - wy) + lanesOf(bottom) * wy;
}

// The bilinear sample between two row-mixed texels, truncated, as the
// drawing library computes it in one step from the four texels (the sum
// is the same).
inline uint32_t mixColumns(Floats left, Floats right, float wx) {
  const Floats v = (left * (256 - wx) + right * wx) * (1.0f / 65536);
  const Ints whole = __builtin_convertvector(v, Ints);
#if defined(__SSE2__)
  // Two packing steps; the generic conversion below takes each lane out alone.
  const __m128i words = _mm_packs_epi32(reinterpret_cast<__m128i>(whole), reinterpret_cast<__m128i>(whole));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
  const Quad q = __builtin_convertvector(whole, Quad);
  uint32_t p;
  std::memcpy(&p, &q, sizeof p);
  return p;
#endif
}

// Source pixel times coverage m (0..255), per channel.
inline uint32_t covered(uint32_t s, uint32_t m) {
  return (mulByte(channel(s, 24), m) << 24) | (mulByte(channel(s, 16), m) << 16) | (mulByte(channel(s, 8), m) << 8) |
         mulByte(channel(s, 0), m);
}

template <plat::BlendMode Mode>
inline uint32_t blendPixel(uint32_t s, uint32_t d) {
  if constexpr (Mode == plat::BlendMode::Multiply) {
    // s (1 - da) + d (1 - sa) + s d, each term rounded on its own and the
    // sums saturated, alpha alike, as the drawing library does.
    const uint32_t isa = 255 - channel(s, 24), ida = 255 - channel(d, 24);
    auto term = [&](int shift) {
      const uint32_t sc = channel(s, shift), dc = channel(d, shift);
      const uint32_t sum = std::min(255u, mulByte(sc, ida) + mulByte(dc, isa));
      return std::min(255u, sum + mulByte(dc, sc)) << shift;
    };
    return term(24) | term(16) | term(8) | term(0);
  } else if constexpr (Mode == plat::BlendMode::Screen) {
    // The general form, (1 - sa) d + (1 - da) s + (s da + d sa - s d),
    // reduces to s + d - s d, alpha alike.
    auto term = [&](int shift) {
      const int32_t sc = int32_t(channel(s, shift)), dc = int32_t(channel(d, shift));
      return divOne(255 * (sc + dc) - sc * dc) << shift;
    };
    return term(24) | term(16) | term(8) | term(0);
  } else {
    const int32_t sa = int32_t(channel(s, 24)), da = int32_t(channel(d, 24));
    auto term = [&](int shift) {
      const int32_t sc = int32_t(channel(s, shift)), dc = int32_t(channel(d, shift));
      return divOne((255 - sa) * dc + (255 - da) * sc + blend<Mode>(dc, da, sc, sa)) << shift;
    };
    return (divOne(da * 255 + sa * 255 - sa * da) << 24) | term(16) | term(8) | term(0);
  }
}

// Two pixels at a time, a 16-bit lane per channel: the products of two
// bytes (at most 255 * 255 plus rounding) fit a lane.
using Lanes = uint16_t __attribute__((vector_size(16)));
using Bytes = uint8_t __attribute__((vector_size(8)));

inline Lanes loadPair(const uint32_t* p) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return reinterpret_cast<Lanes>(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
  Bytes b;
  std::memcpy(&b, p, sizeof b);
  return __builtin_convertvector(b, Lanes);
#endif
}

inline void storePair(uint32_t* p, Lanes v) {
#if defined(__SSE2__)
  const __m128i words = reinterpret_cast<__m128i>(v);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(words, words));
#else
  Bytes b = __builtin_convertvector(v, Bytes);
  std::memcpy(p, &b, sizeof b);
#endif
}

inline Lanes mulBytes(Lanes x, Lanes a) {
  Lanes t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

inline Lanes smaller(Lanes a, Lanes b) {
  Lanes greater = (Lanes)(a > b);
  return (b & greater) | (a & ~greater);
}

// Each pixel's alpha in all four of its lanes.
inline Lanes alphas(uint32_t first, uint32_t second) {
  const uint16_t a = uint16_t(first >> 24), b = uint16_t(second >> 24);
  return Lanes{a, a, a, a, b, b, b, b};
}

// Blends the span `src` onto `out`. Screen and multiply, the modes poses
// use most, two pixels at a time; the others pixel by pixel.
template <plat::BlendMode Mode>
void blendSpan(uint32_t* out, const uint32_t* src, size_t n) {
  size_t i = 0;
  if constexpr (Mode == plat::BlendMode::Screen || Mode == plat::BlendMode::Multiply) {
    for (; i + 2 <= n; i += 2) {
      if ((src[i] | src[i + 1]) == 0) continue;  // clear: the destination stays
      const Lanes s = loadPair(src + i), d = loadPair(out + i);
      if constexpr (Mode == plat::BlendMode::Screen) {
        // s + d - s d: the general form reduces to it, rounded the same.
        storePair(out + i, s + d - mulBytes(s, d));
      } else {
        const Lanes full = Lanes{} + 255;
        const Lanes isa = full - alphas(src[i], src[i + 1]), ida = full - alphas(out[i], out[i + 1]);
        const Lanes sum = smaller(full, mulBytes(s, ida) + mulBytes(d, isa));
        storePair(out + i, smaller(full, sum + mulBytes(d, s)));
      }
    }
  }
  for (; i < n; ++i)
    if (src[i] != 0) out[i] = blendPixel<Mode>(src[i], out[i]);
}

// Row by row: the two texture rows are mixed once per target row over the
// texels the columns use, then each target pixel mixes two of those, and
// the row is blended. Coverage below full only on the rectangle's border
// pixels.
template <plat::BlendMode Mode>
void blendRows(uint8_t* target, size_t targetStride, const uint8_t* texture, size_t textureStride, int texels,
               int x0, const std::vector<Tap>& columns, int y0, const std::vector<Tap>& rows) {
  const int firstTexel = columns.front().first, lastTexel = columns.back().second;
  std::vector<Floats> mixed(static_cast<size_t>(texels));
  // Texels clear in both rows: pose overlays are mostly clear, and a
  // sample between two of them is clear without mixing.
  std::vector<uint8_t> clear(static_cast<size_t>(texels));
  std::vector<uint32_t> source(columns.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    const Tap& ty = rows[r];
    const auto* top = reinterpret_cast<const uint32_t*>(texture + size_t(ty.first) * textureStride);
    const auto* bottom = reinterpret_cast<const uint32_t*>(texture + size_t(ty.second) * textureStride);
    // The texels of the two rows that hold anything, lo..hi.
    int lo = lastTexel + 1, hi = firstTexel - 1;
    for (int t = firstTexel; t <= lastTexel; ++t) {
      const bool none = (top[t] | bottom[t]) == 0;
      clear[size_t(t)] = none;
      if (!none) {
        lo = std::min(lo, t);
        hi = t;
      }
    }
    if (lo > hi) continue;  // a clear row leaves the destination as it is
    // Only the columns whose taps reach lo..hi sample anything (the taps
    // run left to right), and those reach at most one texel further out.
    const auto begin =
        std::partition_point(columns.begin(), columns.end(), [&](const Tap& t) { return t.second < lo; });
    const auto end = std::partition_point(begin, columns.end(), [&](const Tap& t) { return t.first <= hi; });
    if (begin == end) continue;
    for (int t = std::max(firstTexel, lo - 1); t <= std::min(lastTexel, hi + 1); ++t)
      mixed[size_t(t)] = mixRows(top[t], bottom[t], ty.weight);
    const size_t from = size_t(begin - columns.begin()), to = size_t(end - columns.begin());
    for (size_t c = from; c < to; ++c) {
      const Tap& tx = columns[c];
      if (clear[size_t(tx.first)] & clear[size_t(tx.second)]) {
        source[c] = 0;
        continue;
      }
      // Four equal texels, as inside a flat area, mix to themselves: the
      // weights sum to 256 twice and the sums are exact.
      const uint32_t corner = top[tx.first];
      uint32_t s = corner == top[tx.second] && corner == bottom[tx.first] && corner == bottom[tx.second]
                       ? corner
                       : mixColumns(mixed[size_t(tx.first)], mixed[size_t(tx.second)], tx.weight);
      const int cover = tx.coverage * ty.coverage;  // 0..65536
      if (cover < 65536) s = covered(s, uint32_t((int64_t(cover) * 255 + 32768) >> 16));
      source[c] = s;
    }
    auto* out = reinterpret_cast<uint32_t*>(target + (size_t(y0) + r) * targetStride) + x0 + from;
    blendSpan<Mode>(out, source.data() + from, to - from);
  }
}

}  // namespace

bool layerBlenderHandles(plat::BlendMode mode, const plat::Image& texture, const plat::Rect& rect) {
  switch (mode) {
    case plat::BlendMode::Multiply:
    case plat::BlendMode::Screen:
    case plat::BlendMode::Overlay:
    case plat::BlendMode::Darken:
    case plat::BlendMode::Lighten:
    case plat::BlendMode::HardLight:
      break;
    default:
      return false;
  }
  constexpr double kFar = 1 << 20;
  for (double v : {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()})
    if (!(std::abs(v) <= kFar)) return false;  // NaN too
  if (!(rect.width() > 0 && rect.height() > 0)) return false;
  const double sx = texture.width() / rect.width(), sy = texture.height() / rect.height();
  return sx <= 256 && sy <= 256 && sx >= 1.0 / 4096 && sy >= 1.0 / 4096;
}

void blendLayer(plat::Image& target, const plat::Image& texture, const plat::Rect& rect, plat::BlendMode mode) {
  VX_ASSERT(layerBlenderHandles(mode, texture, rect), "blendLayer: a mode or rectangle it does not draw");
  const int x0 = std::max(0, static_cast<int>(std::floor(rect.x())));
  const int y0 = std::max(0, static_cast<int>(std::floor(rect.y())));
  const int x1 = std::min(target.width(), static_cast<int>(std::ceil(rect.x() + rect.width())));
  const int y1 = std::min(target.height(), static_cast<int>(std::ceil(rect.y() + rect.height())));
  if (x0 >= x1 || y0 >= y1) return;
  const auto columns = taps(x0, x1, rect.x(), rect.width(), texture.width(), true);
  const auto rows = taps(y0, y1, rect.y(), rect.height(), texture.height(), false);
  const uint8_t* src = texture.data();
  const size_t srcStride = static_cast<size_t>(texture.stride());
  uint8_t* dst = target.mutableData();
  const size_t dstStride = static_cast<size_t>(target.stride());
  switch (mode) {
    case plat::BlendMode::Multiply:
      blendRows<plat::BlendMode::Multiply>(dst, dstStride, src, srcStride, texture.width(), x0, columns, y0, rows);
      break;
    case plat::BlendMode::Screen:
      blendRows<plat::BlendMode::Screen>(dst, dstStride, src, srcStride, texture.width(), x0, columns, y0, rows);
      break;
    case plat::BlendMode::Overlay:
      blendRows<plat::BlendMode::Overlay>(dst, dstStride, src, srcStride, texture.width(), x0, columns, y0, rows);
      break;
    case plat::BlendMode::Darken:
      blendRows<plat::BlendMode::Darken>(dst, dstStride, src, srcStride, texture.width(), x0, columns, y0, rows);
      break;
    case plat::BlendMode::Lighten:
      blendRows<plat::BlendMode::Lighten>(dst, dstStride, src, srcStride, texture.width(), x0, columns, y0, rows);
      break;
    default:
      blendRows<plat::BlendMode::HardLight>(dst, dstStride, src, srcStride, texture.width(), x0, columns, y0, rows);
      break;
  }
  target.markDirty();
}

}  // namespace pose::detail
