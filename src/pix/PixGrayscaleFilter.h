#pragma once
// Luminance with the weights 0.2125, 0.7154, 0.0721. When its source already
// delivers luminance only, it draws nothing and hands its input texture on.
#include "pix/PixFilter.h"

namespace pix {

class PixGrayscaleFilter : public PixFilter {
 public:
  PixGrayscaleFilter();

  bool wantsMonochromeInput() override { return true; }
  bool providesMonochromeOutput() override { return true; }
  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;
  void setInputTexture(GLuint texture, int textureIndex) override;
  GLuint textureForOutput() override;
  void informTargetsAboutNewFrameAtTime(const plat::MediaTime& frameTime) override;
};

}  // namespace pix
