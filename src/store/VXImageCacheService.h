#pragma once
// The shell's access to the remote-image cache: made at start-up, emptied
// on a memory warning.

#include "store/ImageCacheService.h"

namespace store {

class VXImageCacheService final : public ImageCacheService {
 public:
  void makeShared() override;
  void removeAll(bool disk) override;
};

}  // namespace store
