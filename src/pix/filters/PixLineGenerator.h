#pragma once
// Draws straight lines from a list of (slope, intercept) pairs, as the line
// detector reports them, into its own framebuffer cleared to transparent
// black; lines add up where they cross. A slope above 9000 marks a vertical
// line at x = intercept. Coordinates are normalised device coordinates
// (-1..1). Frames arriving at its input draw nothing: give it a size
// (forceProcessingAtSize) and call renderLinesFromArray.
#include <vector>

#include "pix/PixFilter.h"
#include "platform/media/MediaTime.h"

namespace pix {

class PixLineGenerator : public PixFilter {
 public:
  // Lines drawn per call at most; later pairs are left out.
  static constexpr unsigned kMaximumLines = 1024;

  PixLineGenerator();

  float lineWidth() const { return lineWidth_; }
  // Sets the GL line width of the shared context: call it while no frame is
  // being drawn (before processing starts or on the context queue).
  void setLineWidth(float value);
  // Uploads only (the colour is not stored).
  void setLineColorRed(float red, float green, float blue);

  // Draws synchronously on the context queue and informs the targets: the
  // array need live only for the call.
  void renderLinesFromArray(const GLfloat* lineSlopeAndIntercepts, unsigned count, const plat::MediaTime& frameTime);
  void renderToTextureWithVertices(const GLfloat*, const GLfloat*, GLuint) override {}

 private:
  float lineWidth_ = 1.0f;
  GLint lineColorUniform_ = -1;
  // Two (x, y) end points per line; made at the first call.
  std::vector<GLfloat> lineCoordinates_;
};

}  // namespace pix
