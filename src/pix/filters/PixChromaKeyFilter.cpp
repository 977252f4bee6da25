#include "pix/filters/PixChromaKeyFilter.h"

#include <string>

#include "pix/filters/PixBlendShader.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kChromaKeyFilterFragmentShader = R"(
void main() {
  vec4 textureColor = texture2D(inputImageTexture, textureCoordinate);
  float blendValue = smoothstep(thresholdSensitivity, thresholdSensitivity + smoothing,
                                chromaDistance(textureColor.rgb, colorToReplace));
  gl_FragColor = vec4(textureColor.rgb, textureColor.a * blendValue);
}
)";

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

PixChromaKeyFilter::PixChromaKeyFilter() : PixFilter(chromaKeyFilterShader()) {
  thresholdSensitivityUniform_ = uniformLocation(filterProgram_, "thresholdSensitivity");
  smoothingUniform_ = uniformLocation(filterProgram_, "smoothing");
  colorToReplaceUniform_ = uniformLocation(filterProgram_, "colorToReplace");
  setThresholdSensitivity(0.4f);
  setSmoothing(0.1f);
  setColorToReplaceRed(0.0f, 1.0f, 0.0f);
}

void PixChromaKeyFilter::setThresholdSensitivity(float value) {
  thresholdSensitivity_ = value;
  setFloat(value, thresholdSensitivityUniform_, filterProgram_);
}

void PixChromaKeyFilter::setSmoothing(float value) {
  smoothing_ = value;
  setFloat(value, smoothingUniform_, filterProgram_);
}

void PixChromaKeyFilter::setColorToReplaceRed(float red, float green, float blue) {
  setVec3({red, green, blue}, colorToReplaceUniform_, filterProgram_);
}

}  // namespace pix
