/*
 * Applies levels per channel: each setter writes one or all components of five PixVector3 members
 * through a member pointer, then updateUniforms uploads all five vectors to the shader.
 */
#include "pix/filters/PixLevelsFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Worked example, min 0.2, max 0.6, gamma 2, output 0..1: c = 0.4 stretches to (0.4 - 0.2) / 0.4 =
// 0.5, then pow(0.5, 1 / 2) gives about 0.707. Inputs below min give 0 and above max give 1 before
// grading; nonZero swaps any value under 0.00001 in size for 0.00001.
const char* const kLevelsFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform mediump vec3 levelMinimum;
uniform mediump vec3 levelMiddle;
uniform mediump vec3 levelMaximum;
uniform mediump vec3 minOutput;
uniform mediump vec3 maxOutput;
mediump vec3 nonZero(mediump vec3 v) {
  return mix(v, vec3(0.00001), vec3(lessThan(abs(v), vec3(0.00001))));
}
void main() {
  mediump vec4 c = texture2D(inputImageTexture, textureCoordinate);
  mediump vec3 range = nonZero(levelMaximum - levelMinimum);
  mediump vec3 stretched = min(max(c.rgb - levelMinimum, vec3(0.0)) / range, vec3(1.0));
  mediump vec3 graded = pow(stretched, 1.0 / nonZero(levelMiddle));
  gl_FragColor = vec4(mix(minOutput, maxOutput, graded), c.a);
}
)";
}  // namespace

PixLevelsFilter::PixLevelsFilter() : PixFilter(kLevelsFilterFragmentShader) {
  minUniform_ = uniformLocation(filterProgram_, "levelMinimum");
  midUniform_ = uniformLocation(filterProgram_, "levelMiddle");
  maxUniform_ = uniformLocation(filterProgram_, "levelMaximum");
  minOutputUniform_ = uniformLocation(filterProgram_, "minOutput");
  maxOutputUniform_ = uniformLocation(filterProgram_, "maxOutput");
  // Identity levels: black 0, gamma 1, white 1, output 0..1.
  setMin(0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
}

// `channel` picks one, two or three of each vector; nothing is uploaded here, so callers follow
// with updateUniforms.
void PixLevelsFilter::setChannel(float PixVector3::*channel, float min, float gamma, float max, float minOut,
                                 float maxOut) {
  minVector_.*channel = min;
  midVector_.*channel = gamma;
  maxVector_.*channel = max;
  minOutputVector_.*channel = minOut;
  maxOutputVector_.*channel = maxOut;
}

void PixLevelsFilter::setMin(float min, float gamma, float max, float minOut, float maxOut) {
  for (auto channel : {&PixVector3::one, &PixVector3::two, &PixVector3::three})
    setChannel(channel, min, gamma, max, minOut, maxOut);
  updateUniforms();
}

void PixLevelsFilter::setRedMin(float min, float gamma, float max, float minOut, float maxOut) {
  setChannel(&PixVector3::one, min, gamma, max, minOut, maxOut);
  updateUniforms();
}

void PixLevelsFilter::setGreenMin(float min, float gamma, float max, float minOut, float maxOut) {
  setChannel(&PixVector3::two, min, gamma, max, minOut, maxOut);
  updateUniforms();
}

void PixLevelsFilter::setBlueMin(float min, float gamma, float max, float minOut, float maxOut) {
  setChannel(&PixVector3::three, min, gamma, max, minOut, maxOut);
  updateUniforms();
}

// Uploads all five vectors after any setter, so the uniforms always match the stored vectors.
void PixLevelsFilter::updateUniforms() {
  setVec3(minVector_, minUniform_, filterProgram_);
  setVec3(midVector_, midUniform_, filterProgram_);
  setVec3(maxVector_, maxUniform_, filterProgram_);
  setVec3(minOutputVector_, minOutputUniform_, filterProgram_);
  setVec3(maxOutputVector_, maxOutputUniform_, filterProgram_);
}

}  // namespace pix
