/*
 * Blends an overlay into the base where the base's colour is near the key, reusing the shared
 * chroma-key uniforms and distance function.
 */
#include "pix/filters/PixChromaKeyBlendFilter.h"

#include <string>

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kChromaKeyBlendFilterUniforms =
    "uniform float thresholdSensitivity;\nuniform float smoothing;\nuniform vec3 colorToReplace;\n";

// keyed is 1 where the distance is at or below thresholdSensitivity and 0 from
// thresholdSensitivity + smoothing up, so mix takes the overlay near the key.
const char* const kChromaKeyBlendFilterBody =
    "  float keyed = 1.0 - smoothstep(thresholdSensitivity, thresholdSensitivity + smoothing,\n"
    "                                 chromaDistance(base.rgb, colorToReplace));\n"
    "  gl_FragColor = mix(base, overlay, keyed);\n";
}  // namespace

PixChromaKeyBlendFilter::PixChromaKeyBlendFilter()
    : PixChromaKeyed<PixTwoInputFilter>(
          blendShader(kChromaKeyBlendFilterBody, std::string(kChromaKeyBlendFilterUniforms) + kPixChromaDistanceFunction)) {}

}  // namespace pix
