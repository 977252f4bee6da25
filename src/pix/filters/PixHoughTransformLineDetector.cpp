/*
 * Detects lines with a Hough transform in parallel coordinates, in three stages: threshold edge
 * detection, the parallel coordinate line transform, then thresholded non-maximum suppression.
 * When suppression finishes on the context queue, its output is read back. Each lit pixel's
 * position is mapped to a slope and intercept, and the pairs go to the caller's block.
 */
#include "pix/filters/PixHoughTransformLineDetector.h"

#include "pix/PixContext.h"
#include "pix/filters/PixParallelCoordinateLineTransformFilter.h"
#include "pix/filters/PixThresholdEdgeDetectionFilter.h"
#include "pix/filters/PixThresholdedNonMaximumSuppressionFilter.h"
#include "platform/core/Assert.h"

namespace pix {

PixHoughTransformLineDetector::PixHoughTransformLineDetector()
    : thresholdEdgeDetectionFilter_(std::make_shared<PixThresholdEdgeDetectionFilter>()),
      parallelCoordinateLineTransformFilter_(std::make_shared<PixParallelCoordinateLineTransformFilter>()),
      nonMaximumSuppressionFilter_(std::make_shared<PixThresholdedNonMaximumSuppressionFilter>(
          PixContext::deviceSupportsFramebufferReads() ? PixColorspacePacking::Packed : PixColorspacePacking::Plain)) {
  // The edge stage is fixed at threshold 0.4 and strength 1. The line threshold of 0.8 is set
  // last, on the suppression stage.
  thresholdEdgeDetectionFilter_->setThreshold(0.4f);
  thresholdEdgeDetectionFilter_->setEdgeStrength(1.0f);
  addFilter(thresholdEdgeDetectionFilter_);
  addFilter(parallelCoordinateLineTransformFilter_);
  addFilter(nonMaximumSuppressionFilter_);
  // The group owns the stage and clears the block before it goes.
  nonMaximumSuppressionFilter_->setFrameProcessingCompletionBlock(
      [this](PixOutput*, const plat::MediaTime& time) { extractLineParametersFromImageAtFrameTime(time); });
  thresholdEdgeDetectionFilter_->addTarget(parallelCoordinateLineTransformFilter_);
  parallelCoordinateLineTransformFilter_->addTarget(nonMaximumSuppressionFilter_);
  setInitialFilters({thresholdEdgeDetectionFilter_});
  setTerminalFilter(nonMaximumSuppressionFilter_);
  setLineDetectionThreshold(0.8f);
}

PixHoughTransformLineDetector::~PixHoughTransformLineDetector() {
  // As in the corner detector, the block is cleared before teardown, and the read-back is released
  // on the context queue.
  nonMaximumSuppressionFilter_->setFrameProcessingCompletionBlock(nullptr);
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    readBack_ = PixTextureReadBack();
  });
}

float PixHoughTransformLineDetector::lineDetectionThreshold() const { return nonMaximumSuppressionFilter_->threshold(); }

void PixHoughTransformLineDetector::setLineDetectionThreshold(float value) {
  nonMaximumSuppressionFilter_->setThreshold(value);
}

float PixHoughTransformLineDetector::edgeThreshold() const { return thresholdEdgeDetectionFilter_->threshold(); }

void PixHoughTransformLineDetector::setEdgeThreshold(float value) { thresholdEdgeDetectionFilter_->setThreshold(value); }

void PixHoughTransformLineDetector::lineParameters(double u, double v, GLfloat& slope, GLfloat& intercept) {
  if (u < 0.0) {  // T space, the left half
    // Near u = 0, 1 / u grows without bound. A point within 0.05 of the centre column is therefore
    // reported as kVerticalSlope, with v as the intercept.
    if (u > -0.05) {
      slope = kVerticalSlope;
      intercept = static_cast<GLfloat>(v);
    } else {
      // In the left half, for example, u = -0.5 and v = 0.2 give slope -1 - 1 / (-0.5) = 1 and
      // intercept -0.4.
      slope = static_cast<GLfloat>(-1.0 - 1.0 / u);
      intercept = static_cast<GLfloat>(v / u);
    }
  } else {  // S space, the right half
    if (u < 0.05) {
      slope = kVerticalSlope;
      intercept = static_cast<GLfloat>(v);
    } else {
      // In the right half, for example, u = 0.5 and v = 0.2 give slope 1 - 2 = -1 and intercept
      // 0.4.
      slope = static_cast<GLfloat>(1.0 - 1.0 / u);
      intercept = static_cast<GLfloat>(v / u);
    }
  }
}

void PixHoughTransformLineDetector::extractLineParametersFromImageAtFrameTime(const plat::MediaTime& frameTime) {
  VX_ASSERT(outputTextureOptions().internalFormat == GL_RGBA,
            "The output texture format for this filter must be GL_RGBA.");
  VX_ASSERT(outputTextureOptions().type == GL_UNSIGNED_BYTE,
            "The type of the output texture of this filter must be GL_UNSIGNED_BYTE.");
  const PixSize size = nonMaximumSuppressionFilter_->outputFrameSize();
  const size_t width = static_cast<size_t>(size.width);
  // The array is allocated once with 2048 floats (1024 slope, intercept pairs) and reused for
  // every frame.
  if (linesArray_.empty()) linesArray_.assign(2048, 0.0f);
  // Sized by this frame, not the first one.
  readBack_.read(nonMaximumSuppressionFilter_->textureForOutput(), size, rawImagePixels_);
  unsigned numberOfLines = 0;
  for (size_t i = 0; i < rawImagePixels_.size(); i += 4) {
    if (rawImagePixels_[i] == 0) continue;
    const double column = static_cast<double>((i % (4 * width)) / 4), row = static_cast<double>(i / (4 * width));
    // Column and row map into [-1, 1). For example, at width 512, column 384 gives u = 0.5, and
    // column 0 gives -1.
    const double u = 2.0 * column / size.width - 1.0, v = 2.0 * row / size.height - 1.0;
    // Once kMaximumLines is reached the count stops, and every further lit pixel overwrites the
    // last slot.
    const unsigned slot = numberOfLines < kMaximumLines ? numberOfLines++ : kMaximumLines - 1;
    lineParameters(u, v, linesArray_[2 * slot], linesArray_[2 * slot + 1]);
  }
  // The block receives a pointer into the reused array, so it must copy any pairs it keeps past
  // this call.
  if (linesDetectedBlock_) linesDetectedBlock_(linesArray_.data(), numberOfLines, frameTime);
}

}  // namespace pix
