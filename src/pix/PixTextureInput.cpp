/*
 * Wraps a caller's texture as a source. Each processing call announces its size and a new frame to
 * every target asynchronously on the context queue.
 */
#include "pix/PixTextureInput.h"

#include "pix/PixContext.h"

namespace pix {

PixTextureInput::PixTextureInput(GLuint texture, PixSize size) : texture_(texture), textureSize_(size) {}

void PixTextureInput::processTextureWithFrameTime(const plat::MediaTime& frameTime) {
  auto self = shared_from_this();
  dispatchAsyncOnContextQueue([self, frameTime] {
    // The target lists are copied when the block runs, so they stay fixed during the loop.
    auto targets = self->targets_;
    auto indices = self->targetTextureIndices_;
    for (size_t i = 0; i < targets.size(); ++i) {
      targets[i]->setInputSize(self->textureSize_, indices[i]);
      targets[i]->newFrameReadyAtTime(frameTime, indices[i]);
    }
  });
}

}  // namespace pix
