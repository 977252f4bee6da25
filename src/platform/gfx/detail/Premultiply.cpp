#include "platform/gfx/detail/Premultiply.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The vector form divides by 255 as (t + (t >> 8)) >> 8 with t = c * a +
// 128, which equals (c * a + 127) / 255 for every sample and alpha (a
// table test holds all 65,536 pairs to it) and never leaves 16 bits. An
// alpha's own lane is multiplied by 255, so it comes out as it went in.

namespace plat::detail {

namespace {

inline void premultiplyPixel(uint8_t* pixel) {
  uint32_t p;
  std::memcpy(&p, pixel, 4);
  p = premultipliedBgra(p);
  std::memcpy(pixel, &p, 4);
}

#if defined(__SSE2__)
// Two pixels widened to 16-bit lanes (R, G, B, A each), premultiplied and
// put in B, G, R, A order.
inline __m128i premultiplyTwo(__m128i rgba) {
  const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(rgba, 0xff), 0xff);
  const __m128i factor = _mm_or_si128(_mm_andnot_si128(alphaLane, alpha), _mm_and_si128(alphaLane, _mm_set1_epi16(255)));
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(rgba, factor), _mm_set1_epi16(128));
  const __m128i scaled = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(scaled, 0xc6), 0xc6);  // lanes 2, 1, 0, 3
}
#endif

}  // namespace

void premultiplyRgbaToBgra(uint8_t* pixels, size_t width) {
  size_t x = 0;
#if defined(__SSE2__)
  // Four opaque or four clear pixels in a row, most of a pose layer's, only
  // swap or clear.
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255),
                alphaAndGreen = _mm_set1_epi32(int(0xff00ff00u)), lowByte = _mm_set1_epi32(0xff);
  for (; x + 4 <= width; x += 4) {
    auto* at = reinterpret_cast<__m128i*>(pixels + x * 4);
    const __m128i p = _mm_loadu_si128(at);
    const __m128i alpha = _mm_srli_epi32(p, 24);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xffff) {
      const __m128i red = _mm_slli_epi32(_mm_and_si128(p, lowByte), 16);
      const __m128i blue = _mm_and_si128(_mm_srli_epi32(p, 16), lowByte);
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(p, alphaAndGreen), _mm_or_si128(red, blue)));
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) {
      _mm_storeu_si128(at, zero);
    } else {
      const __m128i low = premultiplyTwo(_mm_unpacklo_epi8(p, zero));
      const __m128i high = premultiplyTwo(_mm_unpackhi_epi8(p, zero));
      _mm_storeu_si128(at, _mm_packus_epi16(low, high));
    }
  }
#endif
  for (; x < width; ++x) premultiplyPixel(pixels + x * 4);
}

}  // namespace plat::detail
