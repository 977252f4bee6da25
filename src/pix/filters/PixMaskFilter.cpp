#include "pix/filters/PixMaskFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kMaskFilterBody =
    "  float coverage = (overlay.r + overlay.g + overlay.b) / 3.0 * overlay.a;\n"
    "  gl_FragColor = vec4(base.rgb, coverage);\n";
}  // namespace

PixMaskFilter::PixMaskFilter() : PixTwoInputFilter(blendShader(kMaskFilterBody)) {}

void PixMaskFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                GLuint sourceTexture) {
  if (preventRendering_) return;
  // The draw blends with what the framebuffer holds, so it starts from the
  // background colour even where the quad covers the whole frame.
  setFilterFBO();
  glClearColor(backgroundColorRed_, backgroundColorGreen_, backgroundColorBlue_, backgroundColorAlpha_);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  PixTwoInputFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
  glDisable(GL_BLEND);
}

}  // namespace pix
