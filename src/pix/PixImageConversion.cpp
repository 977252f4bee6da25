/*
 * Converts between platform images and PixImage, copying the pixels once in each direction and
 * carrying the scale across.
 */
#include "pix/PixImageConversion.h"

#include <cstring>

#include "pix/PixImage.h"
#include "platform/gfx/Image.h"

namespace pix {

std::shared_ptr<PixImage> pixImageFromImage(const plat::Image& image) {
  auto result = std::make_shared<PixImage>(image.width(), image.height());
  std::string rgba = image.rgbaBytes();
  // Copies no more than the smaller of the two buffers. A shorter source leaves the remaining
  // bytes at zero, as the PixImage constructor fills them.
  std::memcpy(result->data(), rgba.data(), std::min(rgba.size(), result->bytes().size()));
  result->setScale(static_cast<float>(image.scale()));
  return result;
}

std::shared_ptr<plat::Image> imageFromPixImage(const PixImage& image) {
  // RGBA data is passed through unchanged. BGRA data is first reordered, pixel by pixel, into an
  // RGBA copy using rgbaAt.
  if (image.byteOrder() == PixImage::ByteOrder::RGBA)
    return plat::Image::fromRGBA(image.data(), image.width(), image.height(), image.scale());
  PixImage swapped(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.rgbaAt(x, y, swapped.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width()) + x) * 4);
  return plat::Image::fromRGBA(swapped.data(), image.width(), image.height(), image.scale());
}

}  // namespace pix
