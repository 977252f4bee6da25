/*
 * Turns a view's layer, or a bare layer, into frames: each update draws the layer into a bitmap on
 * the calling thread, uploads it to the output texture on the context queue, and gives every
 * target except the ignored one the size and a new frame. Frame times use a 600-per-second scale,
 * start at zero and advance by the clock's wall time between updates.
 */
#include "pix/PixUIElement.h"

#include <cmath>

#include "pix/PixContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gl/TextureUpload.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace pix {

namespace {

constexpr int32_t kUIElementTimescale = 600;

}  // namespace

PixUIElement::PixUIElement(std::shared_ptr<plat::View> view, std::shared_ptr<const plat::Clock> clock)
    : view_(std::move(view)), layer_(view_->sharedLayer()), clock_(std::move(clock)) {
  update();
}

PixUIElement::PixUIElement(std::shared_ptr<plat::Layer> layer, std::shared_ptr<const plat::Clock> clock)
    : layer_(std::move(layer)), clock_(std::move(clock)) {
  update();
}

PixSize PixUIElement::layerSizeInPixels() const {
  const plat::Size points = layer_->bounds().size;
  const double scale = layer_->contentsScale();
  // Points times contents scale, so a 320 x 240 layer at scale 2 is 640 x 480.
  return {static_cast<float>(points.width * scale), static_cast<float>(points.height * scale)};
}

void PixUIElement::update() {
  const double now = clock_->wallNow();
  if (time_.isValid()) {
    const double elapsed = now - actualTimeOfLastUpdate_;
    // A time on another scale is converted first, so 0.5 s becomes 300; elapsed wall seconds are
    // then added, so 0.1 s adds 60 and gives 360.
    const int64_t base = time_.timescale == kUIElementTimescale
                             ? time_.value
                             : std::llround(time_.seconds() * kUIElementTimescale);
    time_ = plat::MediaTime::make(base + std::llround(elapsed * kUIElementTimescale), kUIElementTimescale);
  } else {
    time_ = plat::MediaTime::make(0, kUIElementTimescale);
  }
  actualTimeOfLastUpdate_ = now;

  const PixSize pixels = layerSizeInPixels();
  const int width = static_cast<int>(pixels.width);
  const int height = static_cast<int>(pixels.height);
  // Truncated to whole pixels (640.7 becomes 640) so the bitmap, the upload and the reported size
  // agree.
  const PixSize size{static_cast<float>(width), static_cast<float>(height)};

  // Drawn on the calling thread (the layer tree is the caller's); the image
  // is BGRA, premultiplied, rows top to bottom, as the upload wants.
  std::shared_ptr<plat::Image> bitmap;
  // A zero-sized layer draws and uploads nothing, but targets are still given a size and a frame.
  if (width > 0 && height > 0) {
    const double scale = layer_->contentsScale();
    // The context is sized in points at the layer's scale, so its image is width x height pixels.
    plat::GraphicsContext gc(plat::Size{width / scale, height / scale}, scale);
    layer_->renderInContext(gc);
    bitmap = gc.makeImage();
  }

  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    initializeOutputTextureIfNeeded();
    if (bitmap) {
      glBindTexture(GL_TEXTURE_2D, outputTexture_.get());
      // Rows may carry padding; upload row by row when they do.
      if (bitmap->stride() == width * 4) {
        plat::texImage2D(GL_RGBA, width, height, plat::kGLBGRA, GL_UNSIGNED_BYTE, bitmap->data());
      } else {
        // For example, width 100 with a 416-byte stride copies 400 bytes per row into a packed
        // buffer.
        std::vector<uint8_t> packed(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
          std::copy_n(bitmap->data() + static_cast<size_t>(y) * bitmap->stride(), width * 4,
                      packed.data() + static_cast<size_t>(y) * width * 4);
        plat::texImage2D(GL_RGBA, width, height, plat::kGLBGRA, GL_UNSIGNED_BYTE, packed.data());
      }
    }
    // The loop runs over copies, so a target that changes the target lists while handling the
    // frame does not disturb it.
    const auto targets = targets_;
    const auto indices = targetTextureIndices_;
    for (size_t i = 0; i < targets.size(); ++i) {
      if (targets[i].get() == targetToIgnoreForUpdates_) continue;
      targets[i]->setInputSize(size, indices[i]);
      targets[i]->newFrameReadyAtTime(time_, indices[i]);
    }
  });
}

}  // namespace pix
