#pragma once
// Counts the levels of a frame into a 256 x 3 texture: one column per level,
// the counts in the middle row (1/256 per sampled pixel, saturating at 1).
// The frame is read back from the input texture through a framebuffer of the
// filter's own, every `downsamplingFactor`-th pixel becomes one point drawn
// at its level's column centre, and additive blending does the counting.
// Types: 0 red, 1 green, 2 blue, 3 all three (each into its own channel),
// 4 luminance.
#include <cstdint>
#include <vector>

#include "pix/PixFilter.h"
#include "pix/filters/PixTextureReadBack.h"

namespace pix {

enum PixHistogramType : int {
  PixHistogramRed = 0,
  PixHistogramGreen = 1,
  PixHistogramBlue = 2,
  PixHistogramRGB = 3,
  PixHistogramLuminance = 4,
};

class PixHistogramFilter : public PixFilter {
 public:
  explicit PixHistogramFilter(PixHistogramType type);
  ~PixHistogramFilter() override;

  PixHistogramType histogramType() const { return histogramType_; }
  unsigned downsamplingFactor() const { return downsamplingFactor_; }
  // 0 counts as 1.
  void setDownsamplingFactor(unsigned factor) { downsamplingFactor_ = factor ? factor : 1; }

  PixSize sizeOfFBO() override { return {256, 3}; }
  PixSize outputFrameSize() const override { return {256, 3}; }
  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;
  // Bytes of the last frame read back (width x height x 4).
  size_t samplingBufferSize() const { return vertexSamplingCoordinates_.size(); }

 private:
  void drawPoints(const std::shared_ptr<GLProgram>& program, GLint positionAttribute, GLsizei count);

  PixHistogramType histogramType_;
  unsigned downsamplingFactor_ = 16;
  std::vector<uint8_t> vertexSamplingCoordinates_;
  PixTextureReadBack readBack_;
  std::shared_ptr<GLProgram> secondFilterProgram_, thirdFilterProgram_;
  GLint secondFilterPositionAttribute_ = -1, thirdFilterPositionAttribute_ = -1;
};

}  // namespace pix
