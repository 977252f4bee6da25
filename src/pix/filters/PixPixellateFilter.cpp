/*
 * Snaps each fragment to the centre of its grid cell and samples there; members pass their own
 * shader to reuse the width uniform and its one-texel floor.
 */
#include "pix/filters/PixPixellateFilter.h"

#include "pix/filters/PixMinimumWidth.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Example: width 0.05 and x 0.12 give mod 0.02, so x samples at 0.125, the centre of the 0.10 to
// 0.15 cell.
const char* const kPixellateFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float fractionalWidthOfPixel;
uniform highp float aspectRatio;
void main() {
  highp vec2 cell = vec2(fractionalWidthOfPixel, fractionalWidthOfPixel / aspectRatio);
  highp vec2 samplePos = textureCoordinate - mod(textureCoordinate, cell) + 0.5 * cell;
  gl_FragColor = texture2D(inputImageTexture, samplePos);
}
)";
}  // namespace

PixPixellateFilter::PixPixellateFilter() : PixPixellateFilter(kPixellateFilterFragmentShader) {}

PixPixellateFilter::PixPixellateFilter(const std::string& fragmentShader) : PixGeometryFilter(fragmentShader, {}) {
  fractionalWidthOfAPixelUniform_ = uniformLocation(filterProgram_, "fractionalWidthOfPixel");
  setFractionalWidthOfAPixel(0.05f);
}

void PixPixellateFilter::setFractionalWidthOfAPixel(float value) {
  // The clamped value is stored, so the getter returns it and not the argument.
  fractionalWidthOfAPixel_ = atLeastOneTexel(value, inputTextureSize_.width);
  setFloat(fractionalWidthOfAPixel_, fractionalWidthOfAPixelUniform_, filterProgram_);
}

}  // namespace pix
