#pragma once
// Blurs inside a circle only: both passes take the 9-tap line kernel at
// -4..4 steps of `blurSize` texels for pixels closer than `blurRadius` (in
// units of the input's width) to `blurCenter`, and leave every other pixel as
// it is. The aspect ratio keeps the circle round on a non-square frame.
#include <string>

#include "pix/PixTwoPassTextureSamplingFilter.h"

namespace pix {

class PixGaussianBlurPositionFilter : public PixTwoPassTextureSamplingFilter {
 public:
  // An empty source stands for the filter's own one.
  explicit PixGaussianBlurPositionFilter(const std::string& firstVertexShader = {},
                                         const std::string& firstFragmentShader = {},
                                         const std::string& secondVertexShader = {},
                                         const std::string& secondFragmentShader = {});

  float blurSize() const { return blurSize_; }
  void setBlurSize(float value);
  float blurRadius() const { return blurRadius_; }
  void setBlurRadius(float value);
  PixPoint blurCenter() const { return blurCenter_; }
  void setBlurCenter(PixPoint centre);
  // Height / width of the input, in the input's orientation.
  float aspectRatio() const { return aspectRatio_; }
  void setAspectRatio(float value);

  void setInputSize(PixSize size, int textureIndex) override;
  void setInputRotation(PixRotationMode rotation, int textureIndex) override;
  void forceProcessingAtSize(PixSize size) override;
  void setUniformsForProgramAtIndex(unsigned programIndex) override;

 private:
  void adjustAspectRatio();

  float blurSize_ = 1.0f;
  float blurRadius_ = 1.0f;
  PixPoint blurCenter_{0.5f, 0.5f};
  float aspectRatio_ = 1.0f;
  GLint blurCenterUniform_ = -1, secondBlurCenterUniform_ = -1;
  GLint blurRadiusUniform_ = -1, secondBlurRadiusUniform_ = -1;
  GLint aspectRatioUniform_ = -1, secondAspectRatioUniform_ = -1;
};

}  // namespace pix
