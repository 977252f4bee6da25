// Decodes arbitrary bytes as a picture: PNG, or JPEG with its marker walk,
// Exif orientation and decode budget. Whatever decodes has the size its
// header allows, and a refusal is a sentence.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"
#include "platform/gfx/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto quiet = plat::Log::setSink([](const std::string&) {});
  (void)quiet;
  auto image = plat::Image::decode(std::string(reinterpret_cast<const char*>(data), size));
  if (!image) {
    if (image.error().localizedDescription().empty()) abort();
    return 0;
  }
  const plat::Image& picture = **image;
  if (picture.width() < 1 || picture.height() < 1 || picture.width() > plat::Image::kMaxDimension ||
      picture.height() > plat::Image::kMaxDimension)
    abort();
  return 0;
}
