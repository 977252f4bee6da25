#pragma once
// The key colour, threshold and smoothing that the chroma-key filters share,
// over whichever filter base draws them. The program must declare
// `thresholdSensitivity`, `smoothing` and `colorToReplace`.
#include <utility>

#include "pix/filters/PixUniformLookup.h"

namespace pix {

template <class Base>
class PixChromaKeyed : public Base {
 public:
  float thresholdSensitivity() const { return thresholdSensitivity_; }
  void setThresholdSensitivity(float value) {
    thresholdSensitivity_ = value;
    this->setFloat(value, thresholdSensitivityUniform_, this->filterProgram_);
  }
  float smoothing() const { return smoothing_; }
  void setSmoothing(float value) {
    smoothing_ = value;
    this->setFloat(value, smoothingUniform_, this->filterProgram_);
  }
  // Uploads only (the key colour is not stored).
  void setColorToReplaceRed(float red, float green, float blue) {
    this->setVec3({red, green, blue}, colorToReplaceUniform_, this->filterProgram_);
  }

 protected:
  template <class... Args>
  explicit PixChromaKeyed(Args&&... args) : Base(std::forward<Args>(args)...) {
    thresholdSensitivityUniform_ = uniformLocation(this->filterProgram_, "thresholdSensitivity");
    smoothingUniform_ = uniformLocation(this->filterProgram_, "smoothing");
    colorToReplaceUniform_ = uniformLocation(this->filterProgram_, "colorToReplace");
    setThresholdSensitivity(0.4f);
    setSmoothing(0.1f);
    setColorToReplaceRed(0.0f, 1.0f, 0.0f);
  }

 private:
  float thresholdSensitivity_ = 0.4f;
  float smoothing_ = 0.1f;
  GLint thresholdSensitivityUniform_ = -1;
  GLint smoothingUniform_ = -1;
  GLint colorToReplaceUniform_ = -1;
};

}  // namespace pix
