/*
 * Builds the four-stage corner pipeline and turns each rendered frame into a list of normalised
 * corner positions. Frames pass from derivative to blur to cornerness to suppression. The group's
 * input reaches only the derivative stage, and its output is the suppression stage. The
 * suppression stage's completion block calls back into this group on the context queue. There the
 * last stage's texture is read back, each pixel with a non-zero red byte becomes a corner, and the
 * list goes to the caller's block.
 */
#include "pix/filters/PixHarrisCornerDetectionFilter.h"

#include <chrono>

#include "pix/PixContext.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixThresholdedNonMaximumSuppressionFilter.h"
#include "pix/filters/PixXYDerivativeFilter.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace pix {

namespace {
// A = Dx^2, B = Dy^2, C = Dx * Dy from the blurred derivative image.
const char* const kHarrisCornerDetectionFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float sensitivity;
const mediump float harrisConstant = 0.04;
void main() {
  mediump vec3 derivativeElements = texture2D(inputImageTexture, textureCoordinate).rgb;
  mediump float derivativeSum = derivativeElements.x + derivativeElements.y;
  mediump float zElement = (derivativeElements.z * 2.0) - 1.0;
  mediump float cornerness = derivativeElements.x * derivativeElements.y - (zElement * zElement) -
                             harrisConstant * derivativeSum * derivativeSum;
  gl_FragColor = vec4(vec3(cornerness * sensitivity), 1.0);
}
)";
}  // namespace

PixHarrisCornerDetectionFilter::PixHarrisCornerDetectionFilter()
    : PixHarrisCornerDetectionFilter(kHarrisCornerDetectionFragmentShader) {}

// The protected form takes a different cornerness shader, so variant detectors reuse the same
// stages, wiring and read-back.
PixHarrisCornerDetectionFilter::PixHarrisCornerDetectionFilter(const std::string& cornerDetectionFragmentShader)
    : derivativeFilter_(std::make_shared<PixXYDerivativeFilter>()),
      blurFilter_(std::make_shared<PixGaussianBlurFilter>()),
      harrisCornerDetectionFilter_(std::make_shared<PixFilter>(cornerDetectionFragmentShader)),
      nonMaximumSuppressionFilter_(std::make_shared<PixThresholdedNonMaximumSuppressionFilter>()) {
  addFilter(derivativeFilter_);
  addFilter(blurFilter_);
  addFilter(harrisCornerDetectionFilter_);
  addFilter(nonMaximumSuppressionFilter_);
  // The group owns the stage and clears the block before it goes.
  nonMaximumSuppressionFilter_->setFrameProcessingCompletionBlock(
      [this](PixOutput*, const plat::MediaTime& time) { extractCornerLocationsFromImageAtFrameTime(time); });
  // These links fix the stage order, and only the derivative stage is an initial filter. Without a
  // link, the later stages would never receive a frame.
  derivativeFilter_->addTarget(blurFilter_);
  blurFilter_->addTarget(harrisCornerDetectionFilter_);
  harrisCornerDetectionFilter_->addTarget(nonMaximumSuppressionFilter_);
  setInitialFilters({derivativeFilter_});
  setTerminalFilter(nonMaximumSuppressionFilter_);
  // Each of these setters forwards to the stage that owns the value, so the stages must already
  // exist, as the initializer list ensures.
  setBlurRadiusInPixels(2.0f);
  setSensitivity(5.0f);
  setThreshold(0.2f);
}

PixHarrisCornerDetectionFilter::~PixHarrisCornerDetectionFilter() {
  // Clearing the block first stops the suppression stage from calling into this object during
  // teardown. The read-back is then replaced on the context queue with the image processing
  // context current, so its old GL resources are released there.
  nonMaximumSuppressionFilter_->setFrameProcessingCompletionBlock(nullptr);
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    readBack_ = PixTextureReadBack();
  });
}

float PixHarrisCornerDetectionFilter::blurRadiusInPixels() const { return blurFilter_->blurRadiusInPixels(); }
void PixHarrisCornerDetectionFilter::setBlurRadiusInPixels(float value) { blurFilter_->setBlurRadiusInPixels(value); }
float PixHarrisCornerDetectionFilter::threshold() const { return nonMaximumSuppressionFilter_->threshold(); }
void PixHarrisCornerDetectionFilter::setThreshold(float value) { nonMaximumSuppressionFilter_->setThreshold(value); }

void PixHarrisCornerDetectionFilter::setSensitivity(float value) {
  sensitivity_ = value;
  harrisCornerDetectionFilter_->setFloat(value, "sensitivity");
}

void PixHarrisCornerDetectionFilter::extractCornerLocationsFromImageAtFrameTime(const plat::MediaTime& frameTime) {
  VX_ASSERT(outputTextureOptions().internalFormat == GL_RGBA,
            "The output texture format for this filter must be GL_RGBA.");
  VX_ASSERT(outputTextureOptions().type == GL_UNSIGNED_BYTE,
            "The type of the output texture of this filter must be GL_UNSIGNED_BYTE.");
  const PixSize size = nonMaximumSuppressionFilter_->outputFrameSize();
  const size_t width = static_cast<size_t>(size.width), height = static_cast<size_t>(size.height);
  // The array is allocated once with 1024 floats (512 x, y pairs), which is enough for
  // kMaximumCorners. Later frames reuse it without clearing.
  if (cornersArray_.empty()) cornersArray_.assign(2 * 512, 0.0f);
  // Sized by this frame, not the first one.
  readBack_.read(nonMaximumSuppressionFilter_->textureForOutput(), size, rawImagePixels_);
  const auto start = std::chrono::steady_clock::now();
  unsigned numberOfCorners = 0;
  for (size_t i = 0; i < rawImagePixels_.size(); i += 4) {
    if (rawImagePixels_[i] == 0) continue;
    // Each pixel is 4 bytes, so a row spans 4 * width bytes. For example, with width 640, byte i =
    // 2568 gives x = (2568 % 2560) / 4 = 2 and y = 1.
    const size_t x = (i % (4 * width)) / 4, y = i / (4 * width);
    // After 511 corners the count stops growing, and every further lit pixel overwrites slot 510.
    // The last pair therefore holds the last such pixel in scan order.
    const unsigned slot = numberOfCorners < kMaximumCorners ? numberOfCorners++ : kMaximumCorners - 1;
    cornersArray_[2 * slot] = static_cast<GLfloat>(x) / static_cast<GLfloat>(width);
    cornersArray_[2 * slot + 1] = static_cast<GLfloat>(y) / static_cast<GLfloat>(height);
  }
  const double elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The logged time covers only the CPU scan, not the read-back.
  plat::logf("Processing time : %f ms", elapsed);
  // The block receives a pointer into the reused array, valid only until the next frame, along
  // with a count capped at kMaximumCorners.
  if (cornersDetectedBlock_) cornersDetectedBlock_(cornersArray_.data(), numberOfCorners, frameTime);
}

}  // namespace pix
