#pragma once
// The CPU reference of the lookup shader: what the GPU computes for one
// pixel, for tests to compare rendered lookups with.
//
//   lookupgen::applyLookup(image, colour)  colour 0..1 (r, g, b, a); returns
//     the graded colour with the input alpha. Same steps as the shader:
//     b = blue * 63, tiles floor(b) and ceil(b) (row = tile / 8, column =
//     tile - 8 row), position in each tile column * 0.125 + 0.5/512 +
//     (0.125 - 1/512) * red (and row / green for y), two bilinear fetches
//     mixed by fract(b).

#include "lookupgen/LookupImage.h"

namespace lookupgen {

Rgba applyLookup(const LookupImage& image, const Rgba& colour);

}  // namespace lookupgen
