#pragma once
// BGRA pixel buffers of one size for a writer's frames. A buffer goes back
// into use only when no one but the pool holds it any more: a frame still
// waiting to be appended is never handed out to be drawn over. Thread-safe.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/PixelBuffer.h"

namespace plat {

class PixelBufferPool {
 public:
  PixelBufferPool(int width, int height) : width_(width), height_(height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  // A buffer no one else holds; a new one when every pooled buffer is held.
  std::shared_ptr<PixelBuffer> createPixelBuffer();
  size_t bufferCount() const;

 private:
  int width_, height_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<PixelBuffer>> buffers_;
};

}  // namespace plat
