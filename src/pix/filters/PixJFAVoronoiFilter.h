#pragma once
// Turns an image of seeds into a Voronoi diagram by jump flooding: every
// pixel of the output names its nearest seed (see PixVoronoiSeeds.h). The
// first pass and passes 1 to numPasses look at the eight neighbours at half
// the image, then a quarter, down to one texel for a square power-of-two
// seed image; a final pass looks one texel away again. The passes alternate
// between the filter's own framebuffer (even passes) and a second one (odd
// passes); targets and still captures both see the final pass. Set `sizeInPixels` to the seed image's size before the
// first frame.
#include "pix/PixFilter.h"
#include "pix/filters/PixSecondFramebuffer.h"

namespace pix {

class PixJFAVoronoiFilter : public PixFilter {
 public:
  PixJFAVoronoiFilter();
  ~PixJFAVoronoiFilter() override;

  PixSize sizeInPixels() const { return sizeInPixels_; }
  // Logs and does not upload a size that is not a square of a power of two;
  // the passes still use it.
  void setSizeInPixels(PixSize size);
  // The smallest power of two not below the larger side.
  static unsigned nextPowerOfTwo(PixSize size);
  unsigned numPasses() const { return numPasses_; }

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
  unsigned lastPass() const { return numPasses_ + 1; }
  void drawPass(unsigned pass, float sampleStep, const GLfloat* vertices, const GLfloat* textureCoordinates,
                GLuint sourceTexture);

  PixSize sizeInPixels_;
  GLint sampleStepUniform_ = -1;
  GLint sizeUniform_ = -1;
  unsigned numPasses_ = 0;
  unsigned currentPass_ = 0;
  PixSecondFramebuffer second_;
};

}  // namespace pix
