#pragma once
// Cartoon shading: colours posterised to `quantizationLevels` steps per
// channel, with black outlines where the Sobel magnitude of the red channel
// reaches `threshold`. Alpha is kept. The texel size follows the frame size.
#include "pix/Pix3x3TextureSamplingFilter.h"

namespace pix {

class PixToonFilter : public Pix3x3TextureSamplingFilter {
 public:
  PixToonFilter();

  float threshold() const { return threshold_; }
  void setThreshold(float value);
  float quantizationLevels() const { return quantizationLevels_; }
  void setQuantizationLevels(float value);

 private:
  float threshold_ = 0.2f;
  float quantizationLevels_ = 10.0f;
  GLint thresholdUniform_ = -1;
  GLint quantizationLevelsUniform_ = -1;
};

}  // namespace pix
