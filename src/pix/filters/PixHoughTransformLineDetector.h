#pragma once
// Finds straight lines and hands them to a block as (slope, intercept)
// pairs in normalised coordinates (-1..1 both ways): threshold edges ->
// parallel-coordinate accumulator -> thresholded non-maximum suppression
// (packed counts when the device reads framebuffers); then each surviving
// accumulator pixel (u, v) is turned back into a line. A slope of 100000
// stands for a vertical line, whose second number is then its position.
// At most 1023 lines are reported; each one beyond overwrites the last
// slot. The array is reused for the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pix/PixFilterGroup.h"
#include "pix/PixTextureReadBack.h"

namespace pix {

class PixParallelCoordinateLineTransformFilter;
class PixThresholdEdgeDetectionFilter;
class PixThresholdedNonMaximumSuppressionFilter;

class PixHoughTransformLineDetector : public PixFilterGroup {
 public:
  using LinesDetectedBlock = std::function<void(const GLfloat* lines, unsigned count, const plat::MediaTime&)>;
  static constexpr unsigned kMaximumLines = 1023;
  static constexpr GLfloat kVerticalSlope = 100000.0f;

  PixHoughTransformLineDetector();
  ~PixHoughTransformLineDetector() override;

  float lineDetectionThreshold() const;
  void setLineDetectionThreshold(float value);
  // The edge stage's threshold (0.4 at creation).
  float edgeThreshold() const;
  void setEdgeThreshold(float value);
  void setLinesDetectedBlock(LinesDetectedBlock block) { linesDetectedBlock_ = std::move(block); }

  bool wantsMonochromeInput() override { return true; }
  // Context queue, after the suppression stage has rendered.
  void extractLineParametersFromImageAtFrameTime(const plat::MediaTime& frameTime);
  // One accumulator position (u, v in -1..1) as (slope, intercept).
  static void lineParameters(double u, double v, GLfloat& slope, GLfloat& intercept);

 private:
  std::shared_ptr<PixThresholdEdgeDetectionFilter> thresholdEdgeDetectionFilter_;
  std::shared_ptr<PixParallelCoordinateLineTransformFilter> parallelCoordinateLineTransformFilter_;
  std::shared_ptr<PixThresholdedNonMaximumSuppressionFilter> nonMaximumSuppressionFilter_;
  std::vector<uint8_t> rawImagePixels_;
  std::vector<GLfloat> linesArray_;
  PixTextureReadBack readBack_;
  LinesDetectedBlock linesDetectedBlock_;
};

}  // namespace pix
