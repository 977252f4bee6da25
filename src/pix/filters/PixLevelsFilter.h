#pragma once
// Photo-editor levels per channel: input black and white points, a gamma for
// the mid-tones and output black and white points. A channel whose black and
// white points meet becomes a step at that point (no division by zero); a
// gamma of 0 acts as a very small gamma.
#include "pix/PixFilter.h"

namespace pix {

class PixLevelsFilter : public PixFilter {
 public:
  PixLevelsFilter();

  void setMin(float min, float gamma, float max, float minOut = 0.0f, float maxOut = 1.0f);
  void setRedMin(float min, float gamma, float max, float minOut = 0.0f, float maxOut = 1.0f);
  void setGreenMin(float min, float gamma, float max, float minOut = 0.0f, float maxOut = 1.0f);
  void setBlueMin(float min, float gamma, float max, float minOut = 0.0f, float maxOut = 1.0f);

  const PixVector3& minVector() const { return minVector_; }
  const PixVector3& midVector() const { return midVector_; }
  const PixVector3& maxVector() const { return maxVector_; }
  const PixVector3& minOutputVector() const { return minOutputVector_; }
  const PixVector3& maxOutputVector() const { return maxOutputVector_; }

 private:
  void setChannel(float PixVector3::*channel, float min, float gamma, float max, float minOut, float maxOut);
  void updateUniforms();

  PixVector3 minVector_{0, 0, 0}, midVector_{1, 1, 1}, maxVector_{1, 1, 1};
  PixVector3 minOutputVector_{0, 0, 0}, maxOutputVector_{1, 1, 1};
  GLint minUniform_ = -1, midUniform_ = -1, maxUniform_ = -1, minOutputUniform_ = -1, maxOutputUniform_ = -1;
};

}  // namespace pix
