/*
 * Builds its shader from the neighbourhood prelude and the shared local-maximum test, then a line
 * scaling the centre colour by the test result with alpha 1.
 */
#include "pix/filters/PixNonMaximumSuppressionFilter.h"

#include "pix/filters/PixLocalMaximum.h"
#include "pix/filters/PixNeighbourhoodShader.h"

namespace pix {

PixNonMaximumSuppressionFilter::PixNonMaximumSuppressionFilter()
    : Pix3x3TextureSamplingFilter(neighbourhoodShader(
          std::string(kLocalMaximumTest) +
          "  gl_FragColor = vec4(texture2D(inputImageTexture, textureCoordinate).rgb * isLocalMaximum, 1.0);\n")) {}

}  // namespace pix
