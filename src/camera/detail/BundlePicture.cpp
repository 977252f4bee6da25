#include "camera/detail/BundlePicture.h"

#include <cstring>

#include "pix/PixImage.h"
#include "pix/PixPicture.h"
#include "platform/gfx/Image.h"

namespace camera::detail {

std::shared_ptr<pix::PixPicture> premultipliedPicture(const std::shared_ptr<plat::Image>& image) {
  if (!image || image->width() <= 0 || image->height() <= 0) return nullptr;
  // Cairo's ARGB32 is B, G, R, A in memory on the machines we run on.
  auto pixels = std::make_shared<pix::PixImage>(image->width(), image->height(), pix::PixImage::ByteOrder::BGRA);
  const uint8_t* src = image->data();
  for (int y = 0; y < image->height(); ++y) {
    std::memcpy(pixels->data() + static_cast<size_t>(y) * pixels->bytesPerRow(),
                src + static_cast<size_t>(y) * static_cast<size_t>(image->stride()), pixels->bytesPerRow());
  }
  return pix::PixPicture::create(pixels);
}

}  // namespace camera::detail
