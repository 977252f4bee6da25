#pragma once
// The average luminance of a frame, by the average colour's reductions: the
// first stage turns the four samples into their mean luminance, later stages
// average the red component.
#include <functional>

#include "pix/filters/PixAverageColor.h"

namespace pix {

class PixLuminosity : public PixAverageColor {
 public:
  using LuminosityBlock = std::function<void(float luminosity, const plat::MediaTime& time)>;

  PixLuminosity();

  void setLuminosityProcessingFinishedBlock(LuminosityBlock block) {
    luminosityProcessingFinishedBlock_ = std::move(block);
  }

 protected:
  const std::shared_ptr<GLProgram>& programForStage(size_t index) const override;

 private:
  void extractLuminosityAtFrameTime(const plat::MediaTime& time);

  std::shared_ptr<GLProgram> secondFilterProgram_;
  LuminosityBlock luminosityProcessingFinishedBlock_;
};

}  // namespace pix
