/*
 * Defines the GLSL decoder for the seed position packed in a diagram pixel's colour, and the size
 * check both Voronoi filters share.
 */
#include "pix/filters/PixVoronoiSeeds.h"

#include <cmath>

#include "platform/core/Log.h"

namespace pix {

const char* const kPixVoronoiSeedPositionFunction = R"(
vec2 seedPosition(vec4 colour) {
  float z = colour.b * 256.0;
  return vec2(colour.r * 256.0 + mod(z, 8.0) * 256.0, colour.g * 256.0 + floor(z / 8.0) * 256.0);
}
)";

bool voronoiSizeIsValid(PixSize size, const char* powerOfTwoFormat) {
  // Equal base-2 logarithms mean equal sides, and a whole one means a power of two: 512 gives 9
  // and passes, while 300 gives about 8.23 and is rejected.
  const double widthExponent = std::log2(static_cast<double>(size.width));
  const double heightExponent = std::log2(static_cast<double>(size.height));
  if (widthExponent != heightExponent) {
    plat::logf("Voronoi point texture must be square");
    return false;
  }
  if (widthExponent != std::floor(widthExponent)) {
    plat::logf(powerOfTwoFormat, static_cast<double>(size.width), static_cast<double>(size.height));
    return false;
  }
  return true;
}

}  // namespace pix
