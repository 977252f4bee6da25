#pragma once
// Binarises each frame at its own average luminance times
// `thresholdMultiplier`: the luminosity filter measures the frame first and
// sets the threshold filter's threshold before that filter draws the frame.
#include <memory>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixLuminosity;
class PixLuminanceThresholdFilter;

class PixAverageLuminanceThresholdFilter : public PixFilterGroup {
 public:
  PixAverageLuminanceThresholdFilter();

  float thresholdMultiplier() const { return thresholdMultiplier_; }
  void setThresholdMultiplier(float value) { thresholdMultiplier_ = value; }

 private:
  std::shared_ptr<PixLuminosity> luminosity_;
  std::shared_ptr<PixLuminanceThresholdFilter> threshold_;
  float thresholdMultiplier_ = 1.0f;
};

}  // namespace pix
