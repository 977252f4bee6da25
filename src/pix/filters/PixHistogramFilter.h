#pragma once
// Counts the levels of a frame into a 256 x 3 texture: one column per level,
// the counts in the middle row (1/256 per sampled pixel, saturating at 1).
// The frame is read back from the input texture through a framebuffer of the
// filter's own and every `downsamplingFactor`-th pixel is counted. The red,
// green and blue levels are whole bytes, so they are counted on the CPU and
// the row uploaded: a loop over the bytes costs far less than a point drawn
// per pixel and channel with additive blending, and gives the same bytes.
// Luminance is a weighted sum that lands between levels, so it is still
// drawn as points at the level's column centre (the rasteriser rounds it).
// Types: 0 red, 1 green, 2 blue, 3 all three (each into its own channel),
// 4 luminance.
#include <cstdint>
#include <vector>

#include "pix/PixFilter.h"
#include "pix/PixTextureReadBack.h"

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
  // Counts the read-back pixels' channel levels into the output texture's
  // middle row. Context queue.
  void uploadChannelCounts(size_t count);

  PixHistogramType histogramType_;
  unsigned downsamplingFactor_ = 16;
  std::vector<uint8_t> vertexSamplingCoordinates_;
  std::vector<uint8_t> levelRows_;  // 256 x 3 RGBA, the output of the channel types
  PixTextureReadBack readBack_;
};

}  // namespace pix
