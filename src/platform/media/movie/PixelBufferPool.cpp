#include "platform/media/movie/PixelBufferPool.h"

namespace plat {

std::shared_ptr<PixelBuffer> PixelBufferPool::createPixelBuffer() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the pool can hand a buffer out again, under this lock, so a count
  // of one cannot rise behind our back.
  for (auto& buffer : buffers_)
    if (buffer.use_count() == 1) return buffer;
  buffers_.push_back(PixelBuffer::createBGRA(width_, height_));
  return buffers_.back();
}

size_t PixelBufferPool::bufferCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return buffers_.size();
}

}  // namespace plat
