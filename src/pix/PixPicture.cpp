/*
 * Turns one decoded still image into the output texture and pushes it to every target each time it
 * is processed. Construction goes through `make`, which rejects missing or empty images, builds
 * the picture and uploads it synchronously on the context queue. `upload` may first resample the
 * pixels, either to fit the context's texture limit or to a power-of-two size for mipmapped
 * smoothing. `processImageWithCompletionHandler` then queues at most one pass at a time, guarded
 * by `imageUpdateSemaphore_`. `hasProcessedImage_` lets targets added after a pass render
 * immediately.
 */
#include "pix/PixPicture.h"

#include <cmath>
#include <vector>

#include "pix/PixContext.h"
#include "pix/PixImage.h"
#include "pix/PixResample.h"
#include "platform/gl/TextureUpload.h"

namespace pix {

namespace {
// Rounds up to the next power of two through log2: 300 gives ceil(8.23) = 9, so 512. 256 stays
// 256, and 1 stays 1.
int nextPowerOfTwo(float side) { return static_cast<int>(std::pow(2.0, std::ceil(std::log2(side)))); }
}  // namespace

plat::Result<std::shared_ptr<PixPicture>> PixPicture::make(const std::shared_ptr<PixImage>& image,
                                                            bool smoothlyScaleOutput) {
  if (!image || image->empty())
    return plat::Error::withDescription(kPixPictureErrorDomain, PixPictureErrorEmptyImage,
                                        "Passed image must not be empty - it should be at least 1px tall and wide");
  auto picture = std::make_shared<PixPicture>(smoothlyScaleOutput);
  picture->upload(*image);
  return picture;
}

std::shared_ptr<PixPicture> PixPicture::reported(plat::Result<std::shared_ptr<PixPicture>> picture,
                                                 plat::Error* error) {
  // The error is written only on failure and only when a pointer was given; on success `*error` is
  // left untouched.
  if (!picture.ok() && error) *error = picture.error();
  return picture.value_or(nullptr);
}

std::shared_ptr<PixPicture> PixPicture::create(const std::shared_ptr<PixImage>& image, bool smoothlyScaleOutput,
                                               plat::Error* error) {
  return reported(make(image, smoothlyScaleOutput), error);
}

PixPicture::PixPicture(bool smoothlyScaleOutput) { setShouldSmoothlyScaleOutput(smoothlyScaleOutput); }

PixPicture::~PixPicture() = default;

void PixPicture::upload(const PixImage& image) {
  // `pixelSizeOfImage_` is the size reported to targets. It may shrink to fit the texture limit,
  // but the power-of-two padding below never changes it.
  pixelSizeOfImage_ = {static_cast<float>(image.width()), static_cast<float>(image.height())};
  bool redraw = false;
  PixSize fitted = PixContext::sizeThatFitsWithinATextureForSize(pixelSizeOfImage_);
  if (!(fitted == pixelSizeOfImage_)) {
    pixelSizeOfImage_ = fitted;
    redraw = true;
  }
  textureSize_ = pixelSizeOfImage_;
  // In OpenGL ES 2 only power-of-two textures can carry mipmaps, hence the padding. A 300x200
  // image becomes a 512x256 texture, stretched to fill it, while targets are still told 300x200.
  if (shouldSmoothlyScaleOutput()) {
    textureSize_ = {static_cast<float>(nextPowerOfTwo(pixelSizeOfImage_.width)),
                    static_cast<float>(nextPowerOfTwo(pixelSizeOfImage_.height))};
    redraw = true;
  }
  const int width = static_cast<int>(textureSize_.width), height = static_cast<int>(textureSize_.height);
  const uint8_t* bytes = image.data();
  std::vector<uint8_t> redrawn;
  if (redraw) {
    // The resampled copy is tightly packed, with rows of width*4 bytes. That keeps it compatible
    // with the unpack alignment of 4 set below.
    redrawn.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    resamplePixels(image.data(), image.width(), image.height(), image.bytesPerRow(), redrawn.data(), width, height,
                   static_cast<size_t>(width) * 4);
    bytes = redrawn.data();
  }
  const GLenum format = image.byteOrder() == PixImage::ByteOrder::BGRA ? plat::kGLBGRA : GL_RGBA;
  const bool smooth = shouldSmoothlyScaleOutput();
  // Runs synchronously, so capturing `width`, `height` and `bytes` by reference is fine. The
  // `redrawn` buffer outlives the upload.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    initializeOutputTextureIfNeeded();
    glBindTexture(GL_TEXTURE_2D, outputTexture_.get());
    if (smooth) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    plat::texImage2D(GL_RGBA, width, height, format, GL_UNSIGNED_BYTE, bytes);
    if (smooth) plat::generateMipmap();
    glBindTexture(GL_TEXTURE_2D, 0);
  });
}

void PixPicture::addTarget(const std::shared_ptr<PixInput>& target, int textureLocation) {
  PixOutput::addTarget(target, textureLocation);
  // A target added after a pass has run gets the current image at once, instead of waiting for the
  // next processImage call.
  if (!hasProcessedImage_) return;
  // The late target renders at once, like every frame, on the context queue.
  dispatchSyncOnContextQueue([&] {
    target->setInputSize(pixelSizeOfImage_, textureLocation);
    target->newFrameReadyAtTime(plat::MediaTime::indefinite(), textureLocation);
  });
}

void PixPicture::removeAllTargets() {
  PixOutput::removeAllTargets();
  // Targets added after this point wait for the next processImage instead of rendering
  // immediately.
  hasProcessedImage_ = false;
}

void PixPicture::processImage() { processImageWithCompletionHandler(nullptr); }

bool PixPicture::processImageWithCompletionHandler(std::function<void()> completion) {
  // Set even when the request below is dropped, so later targets still render at once.
  hasProcessedImage_ = true;
  // The semaphore starts at 1, so only one pass can be queued. While that pass is pending, further
  // requests return false without queuing anything.
  if (!imageUpdateSemaphore_.tryWait()) return false;
  // The queued block holds a strong reference, so the picture stays alive until the pass runs.
  // This requires the picture to be owned by a shared_ptr, as `make` ensures.
  auto self = shared_from_this();
  dispatchAsyncOnContextQueue([self, completion = std::move(completion)] {
    // Large images, for example 1200x800 with a longer side over 1000, ask to conserve memory
    // during this pass.
    if (std::max(self->pixelSizeOfImage_.width, self->pixelSizeOfImage_.height) > 1000)
      self->conserveMemoryForNextFrame();
    // Copies of the lists are iterated, so targets added or removed during the loop do not disturb
    // it.
    auto targets = self->targets_;
    auto indices = self->targetTextureIndices_;
    for (size_t i = 0; i < targets.size(); ++i) {
      targets[i]->setCurrentlyReceivingMonochromeInput(false);
      targets[i]->setInputSize(self->pixelSizeOfImage_, indices[i]);
      targets[i]->newFrameReadyAtTime(plat::MediaTime::indefinite(), indices[i]);
    }
    // Released before the completion runs, so the completion block can itself queue another pass.
    self->imageUpdateSemaphore_.signal();
    if (completion) completion();
  });
  return true;
}

}  // namespace pix
