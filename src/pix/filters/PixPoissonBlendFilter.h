#pragma once
// Pastes the second input's detail into the first inside the second's alpha
// by relaxation: each pass replaces the first image by the mean of its four
// neighbours plus the second image's Laplacian, mixed in by the second's
// alpha times `mix`. Pass 0 reads the first input; later passes read the
// previous pass, alternating between the filter's own framebuffer (even
// passes) and a second one (odd passes). Targets and still captures both see
// the last of the `numIterations` passes.
#include "pix/PixTwoInputCrossTextureSamplingFilter.h"
#include "pix/filters/PixSecondFramebuffer.h"

namespace pix {

class PixPoissonBlendFilter : public PixTwoInputCrossTextureSamplingFilter {
 public:
  PixPoissonBlendFilter();
  ~PixPoissonBlendFilter() override;

  float mix() const { return mix_; }
  void setMix(float value);
  unsigned numIterations() const { return numIterations_; }
  // Also hands the targets the texture the new last pass writes.
  void setNumIterations(unsigned value);

  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;
  GLuint textureForOutput() override;
  void createFilterFBOofSize(PixSize size) override;
  void destroyFilterFBO() override;
  void deleteOutputTexture() override;
  void recreateFilterFBO() override;
  // Binds the framebuffer of the pass being drawn.
  void setFilterFBO() override;
  void setSecondFilterFBO();
  // Binds the framebuffer the last pass writes.
  void setOutputFBO() override;

 private:
  unsigned lastPass() const { return numIterations_ > 1 ? numIterations_ - 1 : 0; }

  float mix_ = 0.5f;
  unsigned numIterations_ = 10;
  GLint mixUniform_ = -1;
  unsigned currentPass_ = 0;
  PixSecondFramebuffer second_;
};

}  // namespace pix
