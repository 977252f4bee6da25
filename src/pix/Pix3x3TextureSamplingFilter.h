#pragma once
// A filter whose vertex shader hands the fragment shader the eight
// neighbours of each texel, one texel apart. With that vertex shader and
// the texel size the frame gives, every fetch lands on a texel centre, so
// at 1:1 the input is sampled with nearest filtering; a texel size set by
// hand may fall between texels and keeps linear filtering.
#include "pix/PixFilter.h"
#include "pix/PixTexelSize.h"

namespace pix {

extern const char* const kPixNearbyTexelSamplingVertexShaderString;

class Pix3x3TextureSamplingFilter : public PixFilter {
 public:
  Pix3x3TextureSamplingFilter(const std::string& vertexShader, const std::string& fragmentShader);
  explicit Pix3x3TextureSamplingFilter(const std::string& fragmentShader);

  void setupFilterForSize(PixSize filterFrameSize) override { texel_.setupForSize(*this, filterFrameSize); }
  float texelWidth() const { return texel_.width(); }
  void setTexelWidth(float value) {
    samplesInputAtTexelCentres_ = false;
    texel_.setWidth(*this, value);
  }
  float texelHeight() const { return texel_.height(); }
  void setTexelHeight(float value) {
    samplesInputAtTexelCentres_ = false;
    texel_.setHeight(*this, value);
  }

 private:
  PixTexelSize texel_;
};

}  // namespace pix
