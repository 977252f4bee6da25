/*
 * Keys out pixels near a colour by scaling their alpha; the shader is put together from a
 * declaration header, the shared distance function and main.
 */
#include "pix/filters/PixChromaKeyFilter.h"

#include <string>

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
// Alpha drops to 0 where the distance is at or below the threshold and keeps its full value past
// threshold plus smoothing.
const char* const kChromaKeyFilterFragmentShader = R"(
void main() {
  vec4 textureColor = texture2D(inputImageTexture, textureCoordinate);
  float blendValue = smoothstep(thresholdSensitivity, thresholdSensitivity + smoothing,
                                chromaDistance(textureColor.rgb, colorToReplace));
  gl_FragColor = vec4(textureColor.rgb, textureColor.a * blendValue);
}
)";

// The uniforms come first and chromaDistance comes before main, since GLSL needs each name
// declared before it is used.
std::string chromaKeyFilterShader() {
  return std::string(R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform float thresholdSensitivity;
uniform float smoothing;
uniform vec3 colorToReplace;
)") + kPixChromaDistanceFunction + kChromaKeyFilterFragmentShader;
}
}  // namespace

PixChromaKeyFilter::PixChromaKeyFilter() : PixChromaKeyed<PixFilter>(chromaKeyFilterShader()) {}

}  // namespace pix
