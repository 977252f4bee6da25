#include "pix/PixTextureInput.h"

#include "pix/PixContext.h"

namespace pix {

PixTextureInput::PixTextureInput(GLuint texture, PixSize size) : textureSize_(size) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    deleteOutputTexture();
    outputTexture_ = texture;
  });
}

// The texture is the caller's: forget it so the base class does not delete it.
PixTextureInput::~PixTextureInput() { outputTexture_ = 0; }

void PixTextureInput::processTextureWithFrameTime(const plat::MediaTime& frameTime) {
  auto self = shared_from_this();
  dispatchAsyncOnContextQueue([self, frameTime] {
    auto targets = self->targets_;
    auto indices = self->targetTextureIndices_;
    for (size_t i = 0; i < targets.size(); ++i) {
      targets[i]->setInputSize(self->textureSize_, indices[i]);
      targets[i]->newFrameReadyAtTime(frameTime, indices[i]);
    }
  });
}

}  // namespace pix
