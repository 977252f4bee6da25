#pragma once
// A straight colour sample times its alpha, rounded, as Cairo keeps pixels.
// One formula for every place that makes premultiplied pixels, so that a
// picture decoded and a pixel set by hand agree to the byte.

#include <cstdint>

namespace plat::detail {

inline uint8_t premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

}  // namespace plat::detail
