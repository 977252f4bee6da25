#pragma once
// What the application shell needs of the remote-image cache: its creation
// at start-up and the emptying of its memory part on a memory warning.

namespace store {

class ImageCacheService {
 public:
  virtual ~ImageCacheService() = default;
  // Makes the process-wide cache (its `sharedCache`).
  virtual void makeShared() = 0;
  // Empties the memory cache; with `disk` also the folder on disk.
  virtual void removeAll(bool disk) = 0;
};

// Stands in while no image cache is wired in.
class NullImageCacheService final : public ImageCacheService {
 public:
  void makeShared() override {}
  void removeAll(bool) override {}
};

}  // namespace store
