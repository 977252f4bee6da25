#pragma once
// Reports motion against a running average of past frames: a pixel moves
// when its colour is at least 0.2 (Euclidean, rgb) from the low-pass
// filter's; the block gets the centroid of the moving pixels (normalised
// coordinates) and their share of the frame (the intensity), on the context
// queue. A still frame reports intensity 0 and a centroid of (0, 0).
#include <functional>
#include <memory>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixAverageColor;
class PixLowPassFilter;
class PixTwoInputFilter;

class PixMotionDetector : public PixFilterGroup {
 public:
  using MotionDetectionBlock = std::function<void(PixPoint motionCentroid, float motionIntensity, const plat::MediaTime&)>;

  PixMotionDetector();
  ~PixMotionDetector() override;

  float lowPassFilterStrength() const;
  void setLowPassFilterStrength(float value);
  void setMotionDetectionBlock(MotionDetectionBlock block) { motionDetectionBlock_ = std::move(block); }

 private:
  std::shared_ptr<PixLowPassFilter> lowPassFilter_;
  std::shared_ptr<PixTwoInputFilter> frameComparisonFilter_;
  std::shared_ptr<PixAverageColor> averageColor_;
  MotionDetectionBlock motionDetectionBlock_;
};

}  // namespace pix
