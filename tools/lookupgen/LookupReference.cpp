/*
 * Reproduces on the CPU the lookup shader's per-pixel result: blue picks two tiles, and the two
 * bilinear fetches from them are mixed.
 */
#include "lookupgen/LookupReference.h"

#include <cmath>

namespace lookupgen {

namespace {

Rgba sampleTile(const LookupImage& image, float tile, const Rgba& c) {
  const float row = std::floor(tile / 8.0f);
  const float column = tile - row * 8.0f;
  // The span 0.125 - 1/512 is 63 texels wide, so red 0 lands on a tile's first texel centre and
  // red 1 on its last.
  const float x = column * 0.125f + 0.5f / 512.0f + (0.125f - 1.0f / 512.0f) * c[0];
  const float y = row * 0.125f + 0.5f / 512.0f + (0.125f - 1.0f / 512.0f) * c[1];
  return image.sample(x, y);
}

}  // namespace

Rgba applyLookup(const LookupImage& image, const Rgba& colour) {
  const float blue = colour[2] * 63.0f;
  const Rgba first = sampleTile(image, std::floor(blue), colour);
  const Rgba second = sampleTile(image, std::ceil(blue), colour);
  // Example: blue 0.5 gives 31.5, so tiles 31 and 32 are mixed half and half. An exact level gives
  // t = 0.
  const float t = blue - std::floor(blue);
  Rgba out{};
  for (int i = 0; i < 3; ++i) out[i] = first[i] + (second[i] - first[i]) * t;
  out[3] = colour[3];
  return out;
}

}  // namespace lookupgen
