/*
 * Example: a normalised direction (0.6, 0.8) snaps to floor(1.217) = 1 and floor(1.417) = 1,
 * stored as (1, 1); (0.2, 0.98) snaps to (0, 1), stored as (0.5, 1). The magnitude is the
 * unnormalised length and is written to red as is.
 */
#include "pix/filters/PixDirectionalSobelEdgeDetectionFilter.h"

#include "pix/filters/PixNeighbourhoodShader.h"

namespace pix {

PixDirectionalSobelEdgeDetectionFilter::PixDirectionalSobelEdgeDetectionFilter()
    : Pix3x3TextureSamplingFilter(neighbourhoodShader(
          "  vec2 gradientDirection;\n"
          "  gradientDirection.x = -bl - 2.0 * l - tl + br + 2.0 * r + tr;\n"
          "  gradientDirection.y = -tl - 2.0 * t - tr + bl + 2.0 * b + br;\n"
          "  float gradientMagnitude = length(gradientDirection);\n"
          "  vec2 normalizedDirection = vec2(0.0);\n"
          "  if (gradientMagnitude > 0.0) {\n"
          "    normalizedDirection = gradientDirection / gradientMagnitude;\n"
          "    normalizedDirection = sign(normalizedDirection) * floor(abs(normalizedDirection) + 0.617316);\n"
          "  }\n"
          "  normalizedDirection = (normalizedDirection + 1.0) * 0.5;\n"
          "  gl_FragColor = vec4(gradientMagnitude, normalizedDirection.x, normalizedDirection.y, 1.0);\n")) {}

}  // namespace pix
