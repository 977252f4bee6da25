#pragma once
// A sink that renders each frame into memory on demand: the first read of
// `rawBytesForImage` after a frame draws it into a renderbuffer of
// `imageSize` and reads it back (RGBA or BGRA order); later reads of the same
// frame return the same bytes. A frame that already has `imageSize` and the
// wanted byte order is read straight from its texture: the copy pass would
// only move every pixel once more.
#include <functional>
#include <memory>
#include <vector>

#include "pix/PixInput.h"
#include "pix/PixRenderTarget.h"
#include "pix/PixTextureReadBack.h"
#include "platform/gl/GlObject.h"

namespace pix {

class GLProgram;

struct PixColorBytes {
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

class PixRawDataOutput : public PixInput {
 public:
  PixRawDataOutput(PixSize imageSize, bool resultsInBGRAFormat);
  ~PixRawDataOutput() override;

  void createDataFBO();
  void destroyDataFBO();
  void setFilterFBO();
  void renderAtInternalSize();
  PixColorBytes colorAtLocation(PixPoint location);
  // Valid until the next frame is read or the size changes.
  const uint8_t* rawBytesForImage();
  size_t bytesPerRowInOutput() const { return static_cast<size_t>(imageSize_.width) * 4; }
  PixSize imageSize() const { return imageSize_; }
  void setImageSize(PixSize size);
  void setNewFrameAvailableBlock(std::function<void()> block) { newFrameAvailableBlock_ = std::move(block); }

  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  int nextAvailableTextureIndex() override { return 0; }
  void setInputTexture(GLuint texture, int) override { inputTextureForDisplay_ = texture; }
  void setInputRotation(PixRotationMode rotation, int) override { inputRotation_ = rotation; }
  void setTextureDelegate(PixTextureDelegate* delegate, int) override { textureDelegate_ = delegate; }
  void setInputSize(PixSize size, int) override { inputSize_ = size; }
  void endProcessing() override {}
  void conserveMemoryForNextFrame() override {}
  void setCurrentlyReceivingMonochromeInput(bool) override {}
  PixSize maximumOutputSize() override { return imageSize_; }
  bool shouldIgnoreUpdatesToThisTarget() override { return false; }
  bool wantsMonochromeInput() override { return false; }
  bool enabled() override { return enabled_; }
  void setEnabled(bool value) { enabled_ = value; }

 private:
  PixSize imageSize_;
  bool outputBGRA_;
  std::vector<uint8_t> rawBytesForImage_;
  bool hasReadFromTheCurrentFrame_ = false;
  GLuint inputTextureForDisplay_ = 0;
  PixSize inputSize_;
  bool swizzle_ = false;
  PixTextureReadBack directRead_;
  PixRotationMode inputRotation_ = PixRotationNone;
  PixTextureDelegate* textureDelegate_ = nullptr;  // not owned
  PixRenderTarget dataTarget_;
  std::shared_ptr<GLProgram> dataProgram_;
  GLint dataPositionAttribute_ = -1;
  GLint dataTextureCoordinateAttribute_ = -1;
  GLint dataInputTextureUniform_ = -1;
  std::function<void()> newFrameAvailableBlock_;
  bool enabled_ = true;
};

}  // namespace pix
