#pragma once
// Draws a crosshair at each point of a list of (x, y) pairs in 0..1, as the
// corner detectors report them, into its own framebuffer cleared to
// transparent black. Frames arriving at its input draw nothing: give it a
// size (forceProcessingAtSize) and call renderCrosshairsFromArray.
#include "pix/PixFilter.h"
#include "platform/media/MediaTime.h"

namespace pix {

class PixCrosshairGenerator : public PixFilter {
 public:
  PixCrosshairGenerator();

  float crosshairWidth() const { return crosshairWidth_; }
  // In pixels; the point sprite is one pixel wider.
  void setCrosshairWidth(float value);
  // Uploads only (the colour is not stored).
  void setCrosshairColorRed(float red, float green, float blue);

  // Draws synchronously on the context queue and informs the targets: the
  // array need live only for the call.
  void renderCrosshairsFromArray(const GLfloat* crosshairCoordinates, unsigned count, const plat::MediaTime& frameTime);
  void renderToTextureWithVertices(const GLfloat*, const GLfloat*, GLuint) override {}

 private:
  float crosshairWidth_ = 5.0f;
  GLint crosshairWidthUniform_ = -1;
  GLint crosshairColorUniform_ = -1;
};

}  // namespace pix
