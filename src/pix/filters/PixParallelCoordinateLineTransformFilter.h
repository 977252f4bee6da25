#pragma once
// The accumulator of the Hough line detector: every lit pixel (X, Y) of the
// edge image (every second pixel read) becomes two segments in
// parallel-coordinate space, (-1, -Y) to (0, X) and (0, X) to (1, Y), drawn
// additively; collinear points make their segments cross in one pixel,
// which gathers their counts. With framebuffer reads each crossing adds one
// count in the packed form of PixPackedCount.h; without, blending adds one
// step of 1 / 255 per line.
#include <cstdint>
#include <vector>

#include "pix/PixFilter.h"
#include "pix/PixTextureReadBack.h"

namespace pix {

class PixParallelCoordinateLineTransformFilter : public PixFilter {
 public:
  PixParallelCoordinateLineTransformFilter();
  ~PixParallelCoordinateLineTransformFilter() override;

  unsigned maxLinePairsToRender() const { return maxLinePairsToRender_; }
  unsigned linePairsToRender() const { return linePairsToRender_; }

  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;

 private:
  // Sizes the buffers for the current input size (again when it changes).
  void generateLineCoordinates();

  std::vector<uint8_t> rawImagePixels_;
  std::vector<GLfloat> lineCoordinates_;
  PixSize linesInputSize_;
  unsigned maxLinePairsToRender_ = 0;
  unsigned linePairsToRender_ = 0;
  bool framebufferReads_ = false;
  PixTextureReadBack readBack_;
};

}  // namespace pix
