#pragma once
// Between the pipeline's bitmaps and the platform's images (Cairo surfaces
// with PNG/JPEG codecs). One pass over the pixels each way.
#include <memory>

namespace plat {
class Image;
}

namespace pix {

class PixImage;

std::shared_ptr<PixImage> pixImageFromImage(const plat::Image& image);
std::shared_ptr<plat::Image> imageFromPixImage(const PixImage& image);

}  // namespace pix
