/*
 * Builds a nine-tap blur along the line from each pixel to a centre, and uploads that centre in
 * the input's rotation; the stored centre stays unrotated so that a rotation change can upload it
 * again.
 */
#include "pix/filters/PixZoomBlurFilter.h"

#include "pix/filters/PixNineTapKernel.h"
#include "pix/filters/PixUniformLookup.h"
#include "platform/core/Format.h"

namespace pix {

namespace {

std::string fragmentShader() {
  // With blurSize 1, a pixel at (0.1, 0.5) and the centre at (0.5, 0.5) get an offset of (0.004,
  // 0), so the taps span x from 0.084 to 0.116.
  return "precision highp float;\nvarying highp vec2 textureCoordinate;\nuniform sampler2D inputImageTexture;\n"
         "uniform highp vec2 blurCenter;\nuniform highp float blurSize;\nvoid main() {\n"
         "  highp vec2 samplingOffset = 1.0 / 100.0 * (blurCenter - textureCoordinate) * blurSize;\n"
         "  gl_FragColor = " +
         nineTapKernelSum([](int i) {
           // Tap i samples i - 4 offsets along the line, so index 4 reads the pixel itself.
           return plat::format("texture2D(inputImageTexture, textureCoordinate + samplingOffset * %d.0)", i - 4);
         }) +
         ";\n}\n";
}

}  // namespace

PixZoomBlurFilter::PixZoomBlurFilter() : PixFilter(fragmentShader()) {
  blurSizeUniform_ = uniformLocation(filterProgram_, "blurSize");
  blurCenterUniform_ = uniformLocation(filterProgram_, "blurCenter");
  setBlurSize(1.0f);
  setBlurCenter({0.5f, 0.5f});
}

void PixZoomBlurFilter::setBlurSize(float value) {
  blurSize_ = value;
  setFloat(value, blurSizeUniform_, filterProgram_);
}

void PixZoomBlurFilter::setBlurCenter(PixPoint centre) {
  blurCenter_ = centre;
  setPoint(rotatedPoint(centre, inputRotation_), blurCenterUniform_, filterProgram_);
}

void PixZoomBlurFilter::setInputRotation(PixRotationMode rotation, int textureIndex) {
  PixFilter::setInputRotation(rotation, textureIndex);
  setBlurCenter(blurCenter_);
}

}  // namespace pix
