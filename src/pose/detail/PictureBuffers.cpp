/*
 * Hands out ARGB32 cairo image surfaces, wrapped as plat::Image, whose pixel memory comes from a
 * process-wide pool of idle blocks. pictureOn takes a block of exactly stride × height bytes,
 * either a waiting one of that size or a fresh malloc. It zeroes the block if asked and attaches a
 * Block record to the surface, so that destroying the surface hands the memory back through
 * giveBackBlock. A mutex guards the pool, and blocks are freed outside it.
 */
#include "pose/detail/PictureBuffers.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace pose::detail {

namespace {

struct Block {
  unsigned char* data;
  size_t size;
};

class IdleBlocks {
 public:
  // Memory of exactly `size` bytes, reused when a block of that size waits.
  unsigned char* take(size_t size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Searches newest first and accepts only an exact size match: a 100×50 picture (stride 400)
      // needs a 20000-byte block.
      for (size_t i = blocks_.size(); i-- > 0;)
        if (blocks_[i].size == size) {
          unsigned char* data = blocks_[i].data;
          idleBytes_ -= size;
          blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
          return data;
        }
    }
    // May return null, which pictureOn passes on as a null picture.
    return static_cast<unsigned char*>(std::malloc(size));
  }

  // Keeps the block for a later picture; the oldest blocks go first when
  // more would wait than the limit allows.
  size_t idleBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return idleBytes_;
  }

  void giveBack(Block block) {
    std::vector<unsigned char*> freed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A block bigger than the whole limit is never kept.
      if (block.size > kMaxIdlePictureBytes) {
        freed.push_back(block.data);
      } else {
        blocks_.push_back(block);
        idleBytes_ += block.size;
        while (idleBytes_ > kMaxIdlePictureBytes) {
          freed.push_back(blocks_.front().data);
          idleBytes_ -= blocks_.front().size;
          blocks_.erase(blocks_.begin());
        }
      }
    }
    // Freed after the lock is released, so other threads are not held up by free.
    for (unsigned char* data : freed) std::free(data);
  }

 private:
  std::mutex mutex_;
  std::vector<Block> blocks_;  // oldest first
  size_t idleBytes_ = 0;
};

// Never destroyed: a picture may be freed after static destruction began.
IdleBlocks& idleBlocks() {
  static IdleBlocks* blocks = new IdleBlocks;
  return *blocks;
}

const cairo_user_data_key_t kBlockKey{};

// Cairo calls this when the surface is destroyed, handing over the heap Block that pictureOn
// attached.
void giveBackBlock(void* block) {
  auto* b = static_cast<Block*>(block);
  idleBlocks().giveBack(*b);
  delete b;
}

enum class Memory : int { Cleared, AsLeft };

std::shared_ptr<plat::Image> pictureOn(int width, int height, double scale, Memory memory) {
  if (width <= 0 || height <= 0 || width > plat::Image::kMaxDimension || height > plat::Image::kMaxDimension)
    return nullptr;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  unsigned char* data = idleBlocks().take(size);
  if (!data) return nullptr;
  // AsLeft skips the clearing, so the caller must write every pixel.
  if (memory == Memory::Cleared) std::memset(data, 0, size);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride);
  auto* block = new Block{data, size};
  // No destroy callback is attached on this path, so the data and record are released here
  // directly rather than pooled.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kBlockKey, block, giveBackBlock) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    std::free(data);
    delete block;
    return nullptr;
  }
  return plat::Image::adopt(surface, scale);
}

}  // namespace

std::shared_ptr<plat::Image> pooledPicture(int width, int height, double scale) {
  return pictureOn(width, height, scale, Memory::Cleared);
}

std::shared_ptr<plat::Image> pooledPictureUncleared(int width, int height, double scale) {
  return pictureOn(width, height, scale, Memory::AsLeft);
}

size_t idlePictureBytes() { return idleBlocks().idleBytes(); }

}  // namespace pose::detail
