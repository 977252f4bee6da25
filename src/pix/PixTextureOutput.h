/*
 * A minimal pipeline sink. It records the texture it is given and, for each frame, calls the
 * delegate if the delegate is still alive. Sizes, rotation and memory hints are accepted and
 * ignored.
 */
#pragma once
// A sink that hands each frame's texture to a delegate, on the context queue.
#include <atomic>
#include <memory>

#include "pix/PixInput.h"

namespace pix {

class PixTextureOutput;

class PixTextureOutputDelegate {
 public:
  virtual ~PixTextureOutputDelegate() = default;
  // Use `output->texture()` at once: it is valid only during this call.
  virtual void newFrameReadyFromTextureOutput(PixTextureOutput* output) = 0;
};

class PixTextureOutput : public PixInput {
 public:
  void setDelegate(std::weak_ptr<PixTextureOutputDelegate> delegate) { delegate_ = std::move(delegate); }
  // The texture id is stored and loaded atomically, so reading it does not race with
  // setInputTexture.
  GLuint texture() const { return texture_.load(); }

  void newFrameReadyAtTime(const plat::MediaTime&, int) override {
    // An expired delegate means the frame passes unseen, with no error.
    if (auto delegate = delegate_.lock()) delegate->newFrameReadyFromTextureOutput(this);
  }
  // The index is ignored: there is one input, so every source writes the same texture.
  void setInputTexture(GLuint texture, int) override { texture_.store(texture); }
  void setTextureDelegate(PixTextureDelegate* delegate, int) override { textureDelegate_ = delegate; }
  // Always 0, so every source attaches as input 0.
  int nextAvailableTextureIndex() override { return 0; }
  void setInputSize(PixSize, int) override {}
  void setInputRotation(PixRotationMode, int) override {}
  // Reports a zero size, which places no limit on the output.
  PixSize maximumOutputSize() override { return {}; }
  void endProcessing() override {}
  bool shouldIgnoreUpdatesToThisTarget() override { return false; }
  bool enabled() override { return enabled_; }
  void setEnabled(bool value) { enabled_ = value; }
  void conserveMemoryForNextFrame() override {}
  bool wantsMonochromeInput() override { return false; }
  void setCurrentlyReceivingMonochromeInput(bool) override {}

 private:
  std::weak_ptr<PixTextureOutputDelegate> delegate_;
  std::atomic<GLuint> texture_{0};
  PixTextureDelegate* textureDelegate_ = nullptr;  // not owned
  bool enabled_ = true;
};

}  // namespace pix
