#pragma once
// A straight colour sample times its alpha, rounded, as Cairo keeps pixels.
// One formula for every place that makes premultiplied pixels, so that a
// picture decoded and a pixel set by hand agree to the byte.

#include <cstddef>
#include <cstdint>

namespace plat::detail {

inline uint8_t premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// One straight RGBA pixel (a little-endian word) as the premultiplied BGRA
// word Cairo keeps.
inline uint32_t premultipliedBgra(uint32_t rgba) {
  const uint8_t a = static_cast<uint8_t>(rgba >> 24);
  return (uint32_t(a) << 24) | (uint32_t(premultiply(static_cast<uint8_t>(rgba), a)) << 16) |
         (uint32_t(premultiply(static_cast<uint8_t>(rgba >> 8), a)) << 8) |
         premultiply(static_cast<uint8_t>(rgba >> 16), a);
}

// `width` straight RGBA pixels made premultiplied BGRA in place, each byte
// exactly as premultiply() gives it, four pixels at a time where the
// processor has SSE2: about as fast as the copy a plain loop makes, whatever
// the alphas.
void premultiplyRgbaToBgra(uint8_t* pixels, size_t width);

}  // namespace plat::detail
