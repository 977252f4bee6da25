#include "platform/ui/PixelBlit.h"

#include <cairo.h>
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/gfx/Image.h"

namespace plat {

namespace {

// Two channels at a time, eight bits each sixteen apart, so that a product
// never carries into the next channel: each channel x a / 255, rounded as
// Cairo's compositing rounds ((t + t / 256) / 256 with t = x a + 128).
inline uint32_t scalePixel(uint32_t p, uint32_t a) {
  uint32_t rb = (p & 0x00ff00ffu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
  uint32_t ag = ((p >> 8) & 0x00ff00ffu) * a + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
  return rb | ag;
}

// Channel-wise sum, clamped at 255 (only pixels that are not validly
// premultiplied ever reach the clamp).
inline uint32_t addSaturated(uint32_t x, uint32_t y) {
  uint32_t rb = (x & 0x00ff00ffu) + (y & 0x00ff00ffu);
  rb = (rb | (0x01000100u - ((rb >> 8) & 0x00010001u))) & 0x00ff00ffu;
  uint32_t ag = ((x >> 8) & 0x00ff00ffu) + ((y >> 8) & 0x00ff00ffu);
  ag = (ag | (0x01000100u - ((ag >> 8) & 0x00010001u))) & 0x00ff00ffu;
  return rb | (ag << 8);
}

inline uint32_t over(uint32_t s, uint32_t d) { return addSaturated(s, scalePixel(d, 255 - (s >> 24))); }

// Whole-number rectangles of the clip in `cr`'s device pixels; false when
// the clip has a curved or fractional edge.
bool wholePixelClip(cairo_t* cr, cairo_rectangle_list_t*& list) {
  list = cairo_copy_clip_rectangle_list(cr);
  if (list->status != CAIRO_STATUS_SUCCESS) return false;
  for (int i = 0; i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    if (r.x != std::floor(r.x) || r.y != std::floor(r.y) || r.width != std::floor(r.width) ||
        r.height != std::floor(r.height))
      return false;
  }
  return true;
}

// x a / 255 per sixteen-bit lane, rounded as above: ((x a + 128) x 257) >> 16.
__attribute__((target("avx2"))) inline __m256i scaleLanes(__m256i x, __m256i a) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(0x80)),
                            _mm256_set1_epi16(0x101));
}

// Each pixel's alpha in all four of its lanes.
__attribute__((target("avx2"))) inline __m256i alphaLanes(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xff), 0xff);
}

// Eight pixels a step in sixteen-bit lanes. Steps whose pixels are all
// clear are skipped and, unfaded, steps all opaque are copied: a sprite's
// corners and a label's empty space cost next to nothing.
__attribute__((target("avx2"))) void blendRowOverAvx2(uint32_t* dst, const uint32_t* src, size_t count,
                                                      uint32_t alpha) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi16(0xff);
  const __m256i fade = _mm256_set1_epi16(short(alpha));
  const __m256i alphas = _mm256_set1_epi32(int(0xff000000u));
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (_mm256_testz_si256(s, s)) continue;
    if (alpha >= 255 && _mm256_testc_si256(s, alphas)) {  // every alpha 255
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
      continue;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
    if (alpha < 255) {
      sl = scaleLanes(sl, fade);
      sh = scaleLanes(sh, fade);
      s = _mm256_packus_epi16(sl, sh);
    }
    const __m256i dl = scaleLanes(_mm256_unpacklo_epi8(d, zero), _mm256_xor_si256(alphaLanes(sl), full));
    const __m256i dh = scaleLanes(_mm256_unpackhi_epi8(d, zero), _mm256_xor_si256(alphaLanes(sh), full));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_adds_epu8(s, _mm256_packus_epi16(dl, dh)));
  }
  for (; i < count; ++i) dst[i] = over(alpha >= 255 ? src[i] : scalePixel(src[i], alpha), dst[i]);
}

}  // namespace

void blendRowOver(uint32_t* dst, const uint32_t* src, size_t count, uint32_t alpha) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    blendRowOverAvx2(dst, src, count, alpha);
    return;
  }
  for (size_t i = 0; i < count; ++i) dst[i] = over(alpha >= 255 ? src[i] : scalePixel(src[i], alpha), dst[i]);
}

bool blitOver(cairo_t* cr, const Image& source, int x, int y, double alpha) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (target != cairo_get_target(cr) || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return false;
  cairo_surface_t* picture = source.surface();
  if (cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
    return false;
  double ox = 0, oy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  if (ox != 0 || oy != 0 || sx != 1 || sy != 1) return false;
  // The clip comes in user space: it is in pixels only without a transform.
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != 0 || m.y0 != 0) return false;
  // Painting with an alpha fades through an 8-bit mask made from Cairo's
  // 16-bit colour: the same steps give the same pixels.
  if (!(alpha >= 0)) return false;
  const uint32_t mask = uint32_t(std::min(alpha, 1.0) * 65535.0 + 0.5) >> 8;
  cairo_rectangle_list_t* clip = nullptr;
  const bool whole = wholePixelClip(cr, clip);
  if (!whole) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  if (mask > 0) {
    cairo_surface_flush(target);
    cairo_surface_flush(picture);
    uint8_t* to = cairo_image_surface_get_data(target);
    const uint8_t* from = cairo_image_surface_get_data(picture);
    const int toStride = cairo_image_surface_get_stride(target), fromStride = cairo_image_surface_get_stride(picture);
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    // The picture's place, in 64 bits: a place near the int limits must not wrap.
    const int64_t px0 = std::max<int64_t>({x, 0}), py0 = std::max<int64_t>({y, 0});
    const int64_t px1 = std::min<int64_t>(int64_t(x) + pw, tw), py1 = std::min<int64_t>(int64_t(y) + ph, th);
    for (int i = 0; i < clip->num_rectangles; ++i) {
      const cairo_rectangle_t& r = clip->rectangles[i];
      // Clip rectangles are whole numbers but may reach far past the target.
      const int64_t x0 = std::max<int64_t>(px0, int64_t(std::max(r.x, double(INT_MIN))));
      const int64_t y0 = std::max<int64_t>(py0, int64_t(std::max(r.y, double(INT_MIN))));
      const int64_t x1 = std::min<int64_t>(px1, int64_t(std::min(r.x + r.width, double(INT_MAX))));
      const int64_t y1 = std::min<int64_t>(py1, int64_t(std::min(r.y + r.height, double(INT_MAX))));
      if (x0 >= x1 || y0 >= y1) continue;
      for (int64_t row = y0; row < y1; ++row) {
        auto* d = reinterpret_cast<uint32_t*>(to + row * toStride) + x0;
        const auto* s = reinterpret_cast<const uint32_t*>(from + (row - y) * fromStride) + (x0 - x);
        blendRowOver(d, s, size_t(x1 - x0), mask);
      }
      cairo_surface_mark_dirty_rectangle(target, int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    }
  }
  cairo_rectangle_list_destroy(clip);
  return true;
}

}  // namespace plat
