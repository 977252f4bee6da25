#pragma once
// A two-pass filter whose passes sample neighbouring texels: the first pass
// vertically, the second horizontally, at spacings given in texels.
#include "pix/PixTwoPassFilter.h"

namespace pix {

class PixTwoPassTextureSamplingFilter : public PixTwoPassFilter {
 public:
  PixTwoPassTextureSamplingFilter(const std::string& firstVertexShader, const std::string& firstFragmentShader,
                                  const std::string& secondVertexShader, const std::string& secondFragmentShader);

  void setUniformsForProgramAtIndex(unsigned programIndex) override;
  void setupFilterForSize(PixSize filterFrameSize) override;

  float verticalTexelSpacing() const { return verticalTexelSpacing_; }
  void setVerticalTexelSpacing(float spacing);
  float horizontalTexelSpacing() const { return horizontalTexelSpacing_; }
  void setHorizontalTexelSpacing(float spacing);

  // The offsets last sent to the shaders: vertical pass, then horizontal pass.
  PixPoint verticalPassOffsets() const { return {verticalPassTexelWidthOffset_, verticalPassTexelHeightOffset_}; }
  PixPoint horizontalPassOffsets() const {
    return {horizontalPassTexelWidthOffset_, horizontalPassTexelHeightOffset_};
  }

 protected:
  // For subclasses whose shaders sample only at whole multiples of the
  // offsets (morphology): while both spacings are whole texels, both passes
  // sample with nearest filtering at 1:1.
  void setSamplesAtWholeSteps(bool value);
  // Finds the offset uniforms in the current programs again, after a
  // subclass has replaced them. Context queue.
  void lookUpOffsetUniforms();

 private:
  void updateTexelCentreSampling();

  bool samplesAtWholeSteps_ = false;
  float verticalTexelSpacing_ = 1.0f;
  float horizontalTexelSpacing_ = 1.0f;
  float verticalPassTexelWidthOffset_ = 0, verticalPassTexelHeightOffset_ = 0;
  float horizontalPassTexelWidthOffset_ = 0, horizontalPassTexelHeightOffset_ = 0;
  GLint verticalPassTexelWidthOffsetUniform_ = -1, verticalPassTexelHeightOffsetUniform_ = -1;
  GLint horizontalPassTexelWidthOffsetUniform_ = -1, horizontalPassTexelHeightOffsetUniform_ = -1;
};

}  // namespace pix
