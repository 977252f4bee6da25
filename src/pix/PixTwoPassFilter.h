#pragma once
// A filter rendered through two programs in sequence: the first pass writes
// the inherited framebuffer, the second reads it and writes a second
// framebuffer that holds the filter's output (separable kernels).
#include <map>

#include "pix/PixFilter.h"
#include "platform/gl/GlObject.h"

namespace pix {

class PixTwoPassFilter : public PixFilter {
 public:
  PixTwoPassFilter(const std::string& firstVertexShader, const std::string& firstFragmentShader,
                   const std::string& secondVertexShader, const std::string& secondFragmentShader);
  PixTwoPassFilter(const std::string& firstFragmentShader, const std::string& secondFragmentShader);
  ~PixTwoPassFilter() override;

  GLuint textureForOutput() override { return secondFilterOutputTexture_.get(); }
  void initializeSecondOutputTextureIfNeeded();
  void deleteOutputTexture() override;
  void createFilterFBOofSize(PixSize size) override;
  void createSecondFilterFBOofSize(PixSize size);
  void recreateFilterFBO() override;
  void destroyFilterFBO() override;
  void setFilterFBO() override;
  void setSecondFilterFBO();
  void setOutputFBO() override { setSecondFilterFBO(); }
  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;
  void releaseInputTexturesIfNeeded() override {}
  void prepareForImageCapture() override;
  void setAndExecuteUniformStateCallbackAtIndex(GLint uniform, GLProgram* program, UniformBlock block) override;
  void setUniformsForProgramAtIndex(unsigned programIndex) override;

  const std::shared_ptr<GLProgram>& secondFilterProgram() const { return secondFilterProgram_; }
  // On the context queue.
  GLuint secondFilterFramebuffer() const { return secondFilterFramebuffer_.get(); }

 protected:
  std::shared_ptr<GLProgram> secondFilterProgram_;
  GLint secondFilterPositionAttribute_ = -1;
  GLint secondFilterTextureCoordinateAttribute_ = -1;
  GLint secondFilterInputTextureUniform_ = -1;
  GLint secondFilterInputTextureUniform2_ = -1;
  plat::GlFramebuffer secondFilterFramebuffer_;
  plat::GlTexture secondFilterOutputTexture_;
  std::map<GLint, UniformBlock> secondProgramUniformStateRestorationBlocks_;
  // Set by filters whose second program reads the first pass's result only
  // at texel centres (the fragment's own or whole texels away): that pass
  // then samples it with nearest filtering, the same values for less work.
  bool secondPassSamplesTexelCentres_ = false;
};

}  // namespace pix
