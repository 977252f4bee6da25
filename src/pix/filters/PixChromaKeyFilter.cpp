#include "pix/filters/PixChromaKeyFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kChromaKeyFilterFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform float thresholdSensitivity;
uniform float smoothing;
uniform vec3 colorToReplace;
void main() {
  vec4 textureColor = texture2D(inputImageTexture, textureCoordinate);
  float maskY = 0.2989 * colorToReplace.r + 0.5866 * colorToReplace.g + 0.1145 * colorToReplace.b;
  float maskCr = 0.7132 * (colorToReplace.r - maskY);
  float maskCb = 0.5647 * (colorToReplace.b - maskY);
  float Y = 0.2989 * textureColor.r + 0.5866 * textureColor.g + 0.1145 * textureColor.b;
  float Cr = 0.7132 * (textureColor.r - Y);
  float Cb = 0.5647 * (textureColor.b - Y);
  float blendValue = smoothstep(thresholdSensitivity, thresholdSensitivity + smoothing,
                                distance(vec2(Cr, Cb), vec2(maskCr, maskCb)));
  gl_FragColor = vec4(textureColor.rgb, textureColor.a * blendValue);
}
)";
}  // namespace

PixChromaKeyFilter::PixChromaKeyFilter() : PixFilter(kChromaKeyFilterFragmentShader) {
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
