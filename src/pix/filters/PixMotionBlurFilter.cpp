/*
 * Blurs along one direction: the vertex shader places nine sample coordinates at -4..4 multiples
 * of a step uniform, and the fragment shader weights them with the shared nine-tap kernel. Every
 * change of blur size, angle, input size or rotation goes through recalculateTexelOffsets, which
 * turns the settings into that step and uploads it. Until a non-zero input size arrives, nothing
 * is uploaded.
 */
#include "pix/filters/PixMotionBlurFilter.h"

#include <cmath>

#include "pix/filters/PixNineTapKernel.h"
#include "pix/filters/PixUniformLookup.h"
#include "platform/core/Format.h"

namespace pix {

namespace {

const char* const kMotionBlurFilterVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform highp vec2 directionalTexelStep;
varying vec2 textureCoordinate;
varying vec2 blurCoordinates[9];
void main() {
  gl_Position = position;
  textureCoordinate = inputTextureCoordinate.xy;
  for (int i = 0; i < 9; i++) {
    blurCoordinates[i] = inputTextureCoordinate.xy + directionalTexelStep * float(i - 4);
  }
}
)";

// Builds the body as nine weighted texture fetches, one per blurCoordinates entry; the first term,
// for example, reads blurCoordinates[0] times 0.05.
std::string fragmentShader() {
  return "precision highp float;\nuniform sampler2D inputImageTexture;\nvarying vec2 textureCoordinate;\n"
         "varying vec2 blurCoordinates[9];\nvoid main() {\n  gl_FragColor = " +
         nineTapKernelSum([](int i) { return plat::format("texture2D(inputImageTexture, blurCoordinates[%d])", i); }) +
         ";\n}\n";
}

}  // namespace

PixMotionBlurFilter::PixMotionBlurFilter() : PixFilter(kMotionBlurFilterVertexShader, fragmentShader()) {
  directionalTexelStepUniform_ = uniformLocation(filterProgram_, "directionalTexelStep");
  setBlurSize(2.5f);
  setBlurAngle(0.0f);
}

void PixMotionBlurFilter::setBlurSize(float value) {
  blurSize_ = value;
  recalculateTexelOffsets();
}

void PixMotionBlurFilter::setBlurAngle(float degrees) {
  blurAngle_ = degrees;
  recalculateTexelOffsets();
}

void PixMotionBlurFilter::setInputSize(PixSize size, int textureIndex) {
  const PixSize old = inputTextureSize_;
  PixFilter::setInputSize(size, textureIndex);
  // Recalculates only when the stored size actually changed and the new one is non-zero, so
  // repeated frames of one size skip the upload.
  if (!size.isZero() && !(old == inputTextureSize_)) recalculateTexelOffsets();
}

void PixMotionBlurFilter::setInputRotation(PixRotationMode rotation, int textureIndex) {
  PixFilter::setInputRotation(rotation, textureIndex);
  recalculateTexelOffsets();
}

void PixMotionBlurFilter::recalculateTexelOffsets() {
  const float w = inputTextureSize_.width, h = inputTextureSize_.height;
  // With no size yet, as in the constructor, the previous step is kept and nothing is uploaded.
  if (w <= 0 || h <= 0) return;
  const double a = blurAngle_ * M_PI / 180.0;
  // A quarter-turned input swaps the roles of width and height, so the cosine moves to y and the
  // division is by height.
  if (isQuarterTurn(inputRotation_)) {
    step_ = {static_cast<float>(blurSize_ * std::sin(a) * (w / h) / h), static_cast<float>(blurSize_ * std::cos(a) / h)};
  } else {
    // With size 2.5, angle 0 and a 640x480 input: x = 2.5 * 1 * 0.75 / 640 ≈ 0.00293, and y = 0.
    step_ = {static_cast<float>(blurSize_ * std::cos(a) * (h / w) / w), static_cast<float>(blurSize_ * std::sin(a) / w)};
  }
  setPoint(step_, directionalTexelStepUniform_, filterProgram_);
}

}  // namespace pix
