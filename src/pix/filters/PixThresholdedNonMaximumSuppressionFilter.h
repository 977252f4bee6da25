#pragma once
// 1 where a local maximum of the 3x3 neighbourhood reaches `threshold`, 0
// elsewhere. Plain: the samples are the red channel. Packed: each sample is
// a count packed into bytes by the line transform's accumulator (red the
// lowest digit, then green and blue, base 256, one count per step of
// 1 / 255) and decoded in the same unit, so a count of 255 reads 1.0 and
// larger counts read above it.
#include "pix/Pix3x3TextureSamplingFilter.h"

namespace pix {

enum class PixColorspacePacking : uint8_t { Plain, Packed };

class PixThresholdedNonMaximumSuppressionFilter : public Pix3x3TextureSamplingFilter {
 public:
  explicit PixThresholdedNonMaximumSuppressionFilter(PixColorspacePacking packing = PixColorspacePacking::Plain);

  float threshold() const { return threshold_; }
  void setThreshold(float value);

 private:
  float threshold_ = 0.9f;
  GLint thresholdUniform_ = -1;
};

}  // namespace pix
