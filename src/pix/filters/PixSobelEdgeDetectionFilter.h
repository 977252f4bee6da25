#pragma once
// Gradient magnitude of the luminance: a first pass writes luminance, the
// second combines the 3x3 neighbourhood of its red channel. The head of a
// family whose members only bring their own second-pass shader. The texel
// size follows the framebuffer until set explicitly; the second pass reads
// the first pass's output, already in the output's orientation, so it needs
// no exchange for turned inputs.
#include <string>

#include "pix/PixTwoPassFilter.h"

namespace pix {

class PixSobelEdgeDetectionFilter : public PixTwoPassFilter {
 public:
  PixSobelEdgeDetectionFilter();
  // The family's initialiser: luminance pass, then `fragmentShader` over
  // the neighbourhood.
  explicit PixSobelEdgeDetectionFilter(const std::string& fragmentShader);

  float texelWidth() const { return texelWidth_; }
  void setTexelWidth(float value);
  float texelHeight() const { return texelHeight_; }
  void setTexelHeight(float value);
  float edgeStrength() const { return edgeStrength_; }
  void setEdgeStrength(float value);

  void setupFilterForSize(PixSize filterFrameSize) override;
  void setUniformsForProgramAtIndex(unsigned programIndex) override;
  bool wantsMonochromeInput() override { return true; }
  bool providesMonochromeOutput() override { return true; }

 protected:
  float texelWidth_ = 0, texelHeight_ = 0;
  float edgeStrength_ = 1.0f;
  bool hasOverriddenImageSizeFactor_ = false;
  GLint texelWidthUniform_ = -1, texelHeightUniform_ = -1, edgeStrengthUniform_ = -1;
};

}  // namespace pix
