/*
 * Builds a three-filter group: a grayscale pass feeds both a box blur and the threshold pass, and
 * the threshold pass compares the two. The group's input enters only the grayscale filter and
 * leaves from the threshold filter. The blur radius is the box blur's own, read and written
 * through.
 */
#include "pix/filters/PixAdaptiveThresholdFilter.h"

#include "pix/PixGrayscaleFilter.h"
#include "pix/PixTwoInputFilter.h"
#include "pix/filters/PixBoxBlurFilter.h"

namespace pix {

namespace {
// Input 0 is the blurred luminance and input 1 the unblurred one, both read from .r of the
// grayscale output. With a blurred value of 0.50, a pixel of 0.46 gives 1 and one of 0.44 gives 0.
const char* const kAdaptiveThresholdFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main() {
  highp float blurredInput = texture2D(inputImageTexture, textureCoordinate).r;
  highp float localLuminance = texture2D(inputImageTexture2, textureCoordinate2).r;
  highp float thresholdResult = step(blurredInput - 0.05, localLuminance);
  gl_FragColor = vec4(vec3(thresholdResult), 1.0);
}
)";
}  // namespace

PixAdaptiveThresholdFilter::PixAdaptiveThresholdFilter() : boxBlurFilter_(std::make_shared<PixBoxBlurFilter>()) {
  auto luminanceFilter = std::make_shared<PixGrayscaleFilter>();
  auto thresholdFilter = std::make_shared<PixTwoInputFilter>(kAdaptiveThresholdFilterFragmentShader);
  addFilter(luminanceFilter);
  addFilter(boxBlurFilter_);
  addFilter(thresholdFilter);
  luminanceFilter->addTarget(boxBlurFilter_);
  // These indices must match the shader, blur at 0 and sharp luminance at 1; swapping them swaps
  // the two sides of the comparison.
  boxBlurFilter_->addTarget(thresholdFilter, 0);
  luminanceFilter->addTarget(thresholdFilter, 1);
  setInitialFilters({luminanceFilter});
  setTerminalFilter(thresholdFilter);
}

float PixAdaptiveThresholdFilter::blurRadiusInPixels() const { return boxBlurFilter_->blurRadiusInPixels(); }

void PixAdaptiveThresholdFilter::setBlurRadiusInPixels(float value) { boxBlurFilter_->setBlurRadiusInPixels(value); }

}  // namespace pix
