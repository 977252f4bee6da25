#pragma once
// Turns the second input into the first one's alpha: the shader writes the
// first input's colour with alpha = mean of the second's rgb times its
// alpha, and the draw blends that (source alpha, one minus source alpha)
// over the framebuffer cleared to the background colour. Over the default
// transparent black the stored pixel is (colour * a, a * a).
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixMaskFilter : public PixTwoInputFilter {
 public:
  PixMaskFilter();

  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;
};

}  // namespace pix
