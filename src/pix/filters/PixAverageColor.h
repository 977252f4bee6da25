#pragma once
// The average colour of a frame: repeated 4 x 4 reductions on the GPU (each
// stage a quarter of the previous one's width and height, from four linear
// fetches), then a sum of the last stage's few pixels on the CPU, handed to
// a block with the frame time. An input below 8 pixels either way has no
// stage: nothing is drawn and no block is called. Stages follow the frame
// size, and so does the read-back buffer.
#include <cstdint>
#include <functional>
#include <vector>

#include "pix/PixFilter.h"
#include "platform/gl/GlObject.h"

namespace pix {

class PixAverageColor : public PixFilter {
 public:
  using ColorAverageBlock =
      std::function<void(float red, float green, float blue, float alpha, const plat::MediaTime& time)>;

  PixAverageColor();
  ~PixAverageColor() override;

  void setColorAverageProcessingFinishedBlock(ColorAverageBlock block) {
    colorAverageProcessingFinishedBlock_ = std::move(block);
  }
  const std::vector<PixSize>& stageSizes() const { return stageSizes_; }

  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;
  void recreateFilterFBO() override;

  // Samples the four texels around each output texel; the colour packing
  // filter draws with it too.
  static const char* const kReductionVertexShader;

 protected:
  // For the luminosity filter: its own stage-0 shader.
  explicit PixAverageColor(const std::string& fragmentShader);
  // The program for stage `index` (0 is the filter's own).
  virtual const std::shared_ptr<GLProgram>& programForStage(size_t index) const;
  // Reads the last stage back and returns the four byte sums and the pixel
  // count; false when there is no stage. Context queue.
  bool sumLastStage(uint64_t sums[4], uint64_t& count);

 private:
  void initializeStagesIfNeeded();
  void extractAverageColorAtFrameTime(const plat::MediaTime& time);

  std::vector<PixSize> stageSizes_;
  std::vector<plat::GlTexture> stageTextures_;
  std::vector<plat::GlFramebuffer> stageFramebuffers_;
  PixSize stagesInputSize_;
  std::vector<uint8_t> rawImagePixels_;
  ColorAverageBlock colorAverageProcessingFinishedBlock_;
};

}  // namespace pix
