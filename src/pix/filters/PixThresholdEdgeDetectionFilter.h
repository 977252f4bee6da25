#pragma once
// Edges as 1 or 0: the four-neighbour difference of the luminance against
// `threshold`.
#include "pix/filters/PixSobelEdgeDetectionFilter.h"

namespace pix {

class PixThresholdEdgeDetectionFilter : public PixSobelEdgeDetectionFilter {
 public:
  PixThresholdEdgeDetectionFilter();
  explicit PixThresholdEdgeDetectionFilter(const std::string& fragmentShader);

  float threshold() const { return threshold_; }
  void setThreshold(float value);

 private:
  float threshold_ = 0.25f;
  GLint thresholdUniform_ = -1;
};

}  // namespace pix
