#pragma once
// A separable Gaussian blur: a vertical then a horizontal pass of one
// program whose source is written at run time for the blur's sigma. Pairs of
// texels are merged into one linearly filtered fetch, so a radius-r pass
// costs r + 1 fetches; passes that map 1:1 onto texel centres draw the same
// kernel one nearest fetch per texel instead, cheaper in a software
// rasteriser than half as many linear ones. A sigma of 4 or more set through
// setBlurRadiusInPixels is drawn mostly at half size (PixHalfResolutionBlur)
// when the frame has even sides and comes in whole and unturned. The base of
// the box, single-component and bilateral blurs.
#include <memory>
#include <string>
#include <vector>

#include "pix/PixTwoPassTextureSamplingFilter.h"

namespace pix {

class PixHalfResolutionBlur;

class PixGaussianBlurFilter : public PixTwoPassTextureSamplingFilter {
 public:
  PixGaussianBlurFilter();
  // For subclasses with their own sources (used for both passes).
  PixGaussianBlurFilter(const std::string& vertexShader, const std::string& fragmentShader);
  PixGaussianBlurFilter(const std::string& firstVertexShader, const std::string& firstFragmentShader,
                        const std::string& secondVertexShader, const std::string& secondFragmentShader);
  ~PixGaussianBlurFilter() override;

  static std::string vertexShaderForStandardBlurOfRadius(unsigned radius, float sigma);
  static std::string fragmentShaderForStandardBlurOfRadius(unsigned radius, float sigma);
  static std::string vertexShaderForOptimizedBlurOfRadius(unsigned radius, float sigma);
  static std::string fragmentShaderForOptimizedBlurOfRadius(unsigned radius, float sigma);
  // The even sampling radius for a sigma: where the Gaussian falls to 1/256.
  static unsigned radiusForSigma(float sigma);
  // One tap per texel for passes that read texel centres (nearest
  // filtering at 1:1), the same kernel as the optimised pair.
  static std::string vertexShaderForTexelCentreBlurOfRadius(unsigned radius, float sigma);
  static std::string fragmentShaderForTexelCentreBlurOfRadius(unsigned radius, float sigma);

  // Sigma in pixels, taken to the nearest whole number; regenerates the
  // shaders when that changes.
  float blurRadiusInPixels() const { return blurRadiusInPixels_; }
  virtual void setBlurRadiusInPixels(float radius);
  float texelSpacingMultiplier() const { return texelSpacingMultiplier_; }
  void setTexelSpacingMultiplier(float multiplier);
  unsigned blurPasses() const { return blurPasses_; }
  void setBlurPasses(unsigned passes) { blurPasses_ = passes; }
  float blurRadiusAsFractionOfImageWidth() const { return fractionOfWidth_; }
  void setBlurRadiusAsFractionOfImageWidth(float value) { fractionOfWidth_ = value; }
  float blurRadiusAsFractionOfImageHeight() const { return fractionOfHeight_; }
  void setBlurRadiusAsFractionOfImageHeight(float value) { fractionOfHeight_ = value; }

  // Replaces both programs with the one for this pair (linked if new), then
  // waits for the GPU; the half-size path and the texel-centre taps stay
  // off until the sigma is set again. Context queue, synchronously.
  void switchToVertexShader(const std::string& vertexShader, const std::string& fragmentShader);
  // The sources last installed (for inspection).
  const std::string& vertexShader() const { return vertexShader_; }
  const std::string& fragmentShader() const { return fragmentShader_; }

  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;

 protected:
  float blurRadiusInPixels_ = 2.0f;

 private:
  float texelSpacingMultiplier_ = 1.0f;
  unsigned blurPasses_ = 0;
  float fractionOfWidth_ = 0, fractionOfHeight_ = 0;
  std::string vertexShader_, fragmentShader_;
  // Made and released on the context queue.
  std::unique_ptr<PixHalfResolutionBlur> halfResolution_;
};

}  // namespace pix
