#pragma once
// Thins the directional Sobel's edges: keeps a magnitude only when it is
// not below either neighbour one texel along the gradient's direction, and
// weighs it by where it lies between `lowerThreshold` and `upperThreshold`
// (0 below, 1 above, smooth between). The texel size follows the
// framebuffer until set explicitly.
#include <memory>

#include "pix/PixFilter.h"

namespace pix {

class PixDirectionalNonMaximumSuppressionFilter : public PixFilter {
 public:
  PixDirectionalNonMaximumSuppressionFilter();

  float texelWidth() const { return texelWidth_; }
  void setTexelWidth(float value);
  float texelHeight() const { return texelHeight_; }
  void setTexelHeight(float value);
  float upperThreshold() const { return upperThreshold_; }
  void setUpperThreshold(float value);
  float lowerThreshold() const { return lowerThreshold_; }
  void setLowerThreshold(float value);

  // Declares that every input holds directions as the directional Sobel
  // stores them: each component 0, 128 or 255. Frames that map 1:1, unturned,
  // onto texel centres at the frame's own texel size then sample with
  // nearest filtering, and the shader rebuilds the neighbours' linearly
  // filtered values (a component of 128 lies 1/255 texel off the texel
  // centre) from whole bytes: the same bytes for a third of the cost in a
  // software rasteriser. The Canny detector sets it for its stage.
  void setInputHoldsSnappedDirections(bool value) { inputHoldsSnappedDirections_ = value; }

  void setupFilterForSize(PixSize filterFrameSize) override;
  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;

 private:
  bool drawsTexelCentrePass(const GLfloat* vertices, const GLfloat* textureCoordinates);

  struct TexelCentrePass {
    std::shared_ptr<GLProgram> program;
    GLint position = -1, coordinate = -1, input = -1;
    GLint texelWidth = -1, texelHeight = -1, upperThreshold = -1, lowerThreshold = -1;
  };
  TexelCentrePass texelCentrePass_;
  bool inputHoldsSnappedDirections_ = false;

  float texelWidth_ = 0, texelHeight_ = 0;
  float upperThreshold_ = 0.5f, lowerThreshold_ = 0.1f;
  bool hasOverriddenImageSizeFactor_ = false;
  GLint texelWidthUniform_ = -1, texelHeightUniform_ = -1;
  GLint upperThresholdUniform_ = -1, lowerThresholdUniform_ = -1;
};

}  // namespace pix
