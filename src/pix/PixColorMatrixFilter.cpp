#include "pix/PixColorMatrixFilter.h"

#include "pix/GLProgram.h"
#include "pix/PixContext.h"

namespace pix {

namespace {
const char* const kColorMatrixFragmentShader =
    "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; uniform lowp mat4 colorMatrix; "
    "uniform lowp float intensity; void main() { lowp vec4 textureColor = texture2D(inputImageTexture, "
    "textureCoordinate); lowp vec4 outputColor = textureColor * colorMatrix; gl_FragColor = (intensity * "
    "outputColor) + ((1.0 - intensity) * textureColor); }";
}  // namespace

PixMatrix4x4 PixColorMatrixFilter::identityMatrix() {
  return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
}

PixColorMatrixFilter::PixColorMatrixFilter() : PixFilter(kColorMatrixFragmentShader) {
  samplesInputAtTexelCentres_ = true;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    colorMatrixUniform_ = filterProgram_->uniformIndex("colorMatrix");
    intensityUniform_ = filterProgram_->uniformIndex("intensity");
  });
  setIntensity(1.0f);
  setColorMatrix(identityMatrix());
}

void PixColorMatrixFilter::setIntensity(float intensity) {
  intensity_ = intensity;
  setFloat(intensity, intensityUniform_, filterProgram_);
}

void PixColorMatrixFilter::setColorMatrix(const PixMatrix4x4& matrix) {
  colorMatrix_ = matrix;
  setMatrix4f(matrix, colorMatrixUniform_, filterProgram_);
}

}  // namespace pix
