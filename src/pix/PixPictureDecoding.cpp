// PixPicture made from encoded data or a file: decoded by the platform's
// PNG/JPEG codecs, then uploaded as any other image. Failures come back as
// errors for the caller to show; nothing aborts.
#include "pix/PixImage.h"
#include "pix/PixImageConversion.h"
#include "pix/PixPicture.h"
#include "platform/gfx/Image.h"

namespace pix {

namespace {
std::shared_ptr<PixPicture> fromDecoded(const plat::Result<std::shared_ptr<plat::Image>>& decoded, bool smooth,
                                        plat::Error* error) {
  if (!decoded.ok()) {
    if (error)
      *error = plat::Error(kPixPictureErrorDomain, PixPictureErrorUndecodable,
                           {{plat::kLocalizedDescriptionKey, plat::Value("The image could not be decoded")}},
                           std::make_shared<plat::Error>(decoded.error()));
    return nullptr;
  }
  return PixPicture::create(pixImageFromImage(*decoded.value()), smooth, error);
}
}  // namespace

std::shared_ptr<PixPicture> PixPicture::createWithData(const std::string& data, bool smoothlyScaleOutput,
                                                       plat::Error* error) {
  return fromDecoded(plat::Image::decode(data), smoothlyScaleOutput, error);
}

std::shared_ptr<PixPicture> PixPicture::createWithContentsOfFile(const std::string& path, bool smoothlyScaleOutput,
                                                                 plat::Error* error) {
  return fromDecoded(plat::Image::load(path), smoothlyScaleOutput, error);
}

}  // namespace pix
