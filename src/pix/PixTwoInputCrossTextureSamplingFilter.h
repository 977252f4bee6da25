#pragma once
// A two-input filter whose vertex shader also hands over the four direct
// neighbours of each texel in both inputs.
#include "pix/PixTexelSize.h"
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixTwoInputCrossTextureSamplingFilter : public PixTwoInputFilter {
 public:
  explicit PixTwoInputCrossTextureSamplingFilter(const std::string& fragmentShader);

  void setupFilterForSize(PixSize filterFrameSize) override { texel_.setupForSize(*this, filterFrameSize); }
  float texelWidth() const { return texel_.width(); }
  void setTexelWidth(float value) { texel_.setWidth(*this, value); }
  float texelHeight() const { return texel_.height(); }
  void setTexelHeight(float value) { texel_.setHeight(*this, value); }

 private:
  PixTexelSize texel_;
};

}  // namespace pix
