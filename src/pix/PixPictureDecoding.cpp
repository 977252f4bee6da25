// PixPicture made from encoded data or a file: decoded by the platform's
// PNG/JPEG codecs, then uploaded as any other image. Failures come back as
// errors for the caller to show; nothing aborts.
#include "pix/PixImage.h"
#include "pix/PixImageConversion.h"
#include "pix/PixPicture.h"
#include "platform/gfx/Image.h"

namespace pix {

namespace {
plat::Result<std::shared_ptr<PixPicture>> fromDecoded(const plat::Result<std::shared_ptr<plat::Image>>& decoded,
                                                       bool smooth) {
  if (!decoded.ok())
    return plat::Error(kPixPictureErrorDomain, PixPictureErrorUndecodable,
                       {{plat::kLocalizedDescriptionKey, plat::Value("The image could not be decoded")}},
                       std::make_shared<plat::Error>(decoded.error()));
  return PixPicture::make(pixImageFromImage(*decoded.value()), smooth);
}
}  // namespace

plat::Result<std::shared_ptr<PixPicture>> PixPicture::makeWithData(const std::string& data, bool smoothlyScaleOutput) {
  return fromDecoded(plat::Image::decode(data), smoothlyScaleOutput);
}

plat::Result<std::shared_ptr<PixPicture>> PixPicture::makeWithContentsOfFile(const std::string& path,
                                                                            bool smoothlyScaleOutput) {
  return fromDecoded(plat::Image::load(path), smoothlyScaleOutput);
}

std::shared_ptr<PixPicture> PixPicture::createWithData(const std::string& data, bool smoothlyScaleOutput,
                                                       plat::Error* error) {
  return reported(makeWithData(data, smoothlyScaleOutput), error);
}

std::shared_ptr<PixPicture> PixPicture::createWithContentsOfFile(const std::string& path, bool smoothlyScaleOutput,
                                                                 plat::Error* error) {
  return reported(makeWithContentsOfFile(path, smoothlyScaleOutput), error);
}

}  // namespace pix
