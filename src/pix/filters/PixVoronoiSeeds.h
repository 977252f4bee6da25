#pragma once
// What the jump-flooding filter and the Voronoi consumer share: a pixel's
// colour names a seed position in pixels (z = blue * 256; x = red * 256 +
// (z mod 8) * 256; y = green * 256 + floor(z / 8) * 256), alpha 1 marking a
// labelled pixel; and the check that the seed image is a square of a power
// of two.
#include <string>

#include "pix/PixTypes.h"

namespace pix {

// GLSL: vec2 seedPosition(vec4 colour), the named seed in pixels.
extern const char* const kPixVoronoiSeedPositionFunction;

// Whether `size` is square with a power-of-two side. Logs "Voronoi point
// texture must be square" or, for a square of another side, the
// `powerOfTwoFormat` message with the two sides.
bool voronoiSizeIsValid(PixSize size, const char* powerOfTwoFormat);

}  // namespace pix
