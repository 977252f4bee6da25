#pragma once
// Shows the overlay where the base is near a key colour: the chroma (Cr, Cb)
// distance between the base and the key goes through a smoothstep from
// `thresholdSensitivity` to `thresholdSensitivity + smoothing`, and the
// overlay is mixed in by one minus that.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixChromaKeyBlendFilter : public PixTwoInputFilter {
 public:
  PixChromaKeyBlendFilter();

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
