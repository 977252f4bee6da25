#pragma once
// Makes pixels near a key colour transparent: the distance between the two
// colours' chroma (Cr, Cb) goes through a smoothstep from
// `thresholdSensitivity` to `thresholdSensitivity + smoothing` into alpha.
#include "pix/PixFilter.h"

namespace pix {

class PixChromaKeyFilter : public PixFilter {
 public:
  PixChromaKeyFilter();

  float thresholdSensitivity() const { return thresholdSensitivity_; }
  void setThresholdSensitivity(float value);
  float smoothing() const { return smoothing_; }
  void setSmoothing(float value);
  // Uploads only (the key colour is not stored).
  void setColorToReplaceRed(float red, float green, float blue);

 private:
  float thresholdSensitivity_ = 0.4f;
  float smoothing_ = 0.1f;
  GLint thresholdSensitivityUniform_ = -1;
  GLint smoothingUniform_ = -1;
  GLint colorToReplaceUniform_ = -1;
};

}  // namespace pix
