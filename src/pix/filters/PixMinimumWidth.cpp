/*
 * Gives fraction-of-width parameters a floor of one texel.
 */
#include "pix/filters/PixMinimumWidth.h"

#include <algorithm>

namespace pix {

float atLeastOneTexel(float fraction, float inputWidth) {
  // Example: width 640 sets the floor at 1/640 ≈ 0.00156, so a fraction of 0.001 is raised to it.
  // A zero or negative width uses 2048.
  const float texel = 1.0f / (inputWidth > 0 ? inputWidth : 2048.0f);
  return std::max(fraction, texel);
}

}  // namespace pix
