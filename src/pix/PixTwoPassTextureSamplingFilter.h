#pragma once
// A two-pass filter whose passes sample neighbouring texels: the first pass
// vertically, the second horizontally, at spacings given in texels.
#include <memory>
#include <string>

#include "pix/PixTwoPassFilter.h"

namespace pix {

class PixTwoPassTextureSamplingFilter : public PixTwoPassFilter {
 public:
  PixTwoPassTextureSamplingFilter(const std::string& firstVertexShader, const std::string& firstFragmentShader,
                                  const std::string& secondVertexShader, const std::string& secondFragmentShader);

  void setUniformsForProgramAtIndex(unsigned programIndex) override;
  void setupFilterForSize(PixSize filterFrameSize) override;
  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;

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
  // For subclasses whose two passes of one step equal one pass over the
  // 3 x 3 neighbourhood (morphology): `fragmentShader` reads the nine
  // coordinates of the nearby-texel vertex shader. While both passes would
  // sample texel centres at 1:1, the filter draws that one pass instead of
  // two: a full-frame draw and its framebuffer traffic fewer, same bytes.
  void setSquareShader(const std::string& fragmentShader);
  // For subclasses whose passes, at a spacing of one texel, have an
  // equivalent program that reads only texel centres (a blur's taps one
  // texel each in place of merged pairs between texels): while both
  // spacings are 1, both passes map 1:1 onto texel centres and no uniform
  // value is recorded for the filter's own programs, both passes draw with
  // that program and nearest filtering. A software rasteriser pays several
  // times more for a linear fetch than for a nearest one, so the extra taps
  // still cost less. The program uses the offset uniforms of the two
  // passes; empty sources drop it. Context queue, synchronously.
  void setTexelCentreShaders(const std::string& vertexShader, const std::string& fragmentShader);
  // Finds the offset uniforms in the current programs again, after a
  // subclass has replaced them. Context queue.
  void lookUpOffsetUniforms();

 private:
  void updateTexelCentreSampling();
  bool drawsTexelCentrePasses(const GLfloat* vertices, const GLfloat* textureCoordinates);
  void renderTexelCentrePasses(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture);

  struct TexelCentrePass {
    std::shared_ptr<GLProgram> program;
    GLint position = -1, coordinate = -1, input = -1, widthOffset = -1, heightOffset = -1;
  };

  std::shared_ptr<GLProgram> squareProgram_;
  GLint squarePositionAttribute_ = -1, squareTextureCoordinateAttribute_ = -1, squareInputTextureUniform_ = -1;
  GLint squareTexelWidthUniform_ = -1, squareTexelHeightUniform_ = -1;
  TexelCentrePass texelCentrePass_;

  bool samplesAtWholeSteps_ = false;
  float verticalTexelSpacing_ = 1.0f;
  float horizontalTexelSpacing_ = 1.0f;
  float verticalPassTexelWidthOffset_ = 0, verticalPassTexelHeightOffset_ = 0;
  float horizontalPassTexelWidthOffset_ = 0, horizontalPassTexelHeightOffset_ = 0;
  GLint verticalPassTexelWidthOffsetUniform_ = -1, verticalPassTexelHeightOffsetUniform_ = -1;
  GLint horizontalPassTexelWidthOffsetUniform_ = -1, horizontalPassTexelHeightOffsetUniform_ = -1;
};

}  // namespace pix
