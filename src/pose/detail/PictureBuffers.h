#pragma once
// Pictures whose pixel memory is kept, when they are freed, for the next
// picture of the same size. A pose thumbnail draws into pictures of a few
// megabytes each and frees them all when its reader goes; handed back to the
// C library, memory of that size returns to the kernel, and the next
// thumbnail pays a page fault for every 4 KiB it touches again, which costs
// about as much as all its drawing. Kept here, the next thumbnail draws into
// memory that is already mapped. A few pictures' worth waits at most; a
// picture may be freed on any thread (the list is locked).

#include <cstddef>
#include <memory>

#include "platform/gfx/Image.h"

namespace pose::detail {

// Idle memory kept at most: two or three thumbnails' pictures.
constexpr size_t kMaxIdlePictureBytes = 24u << 20;

// A transparent picture of `width` x `height` pixels, like
// plat::Image::create; null for a side that is not positive or beyond
// plat::Image::kMaxDimension.
std::shared_ptr<plat::Image> pooledPicture(int width, int height, double scale = 1.0);
// The same without clearing the memory, which holds whatever an earlier
// picture left: for a picture whose every pixel is set before it is read
// (an opaque fill over all of it). Spares a pass over the picture.
std::shared_ptr<plat::Image> pooledPictureUncleared(int width, int height, double scale = 1.0);

// The memory waiting for a picture now, at most kMaxIdlePictureBytes.
size_t idlePictureBytes();

}  // namespace pose::detail
