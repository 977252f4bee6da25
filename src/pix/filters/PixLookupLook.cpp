#include "pix/filters/PixLookupLook.h"

#include "pix/PixImageConversion.h"
#include "pix/PixPicture.h"
#include "pix/filters/PixLookupFilter.h"
#include "platform/core/Assert.h"
#include "platform/gfx/ImageNamed.h"

namespace pix {

std::shared_ptr<PixPicture> PixLookupLook::loadLookupImage(const std::string& name,
                                                           const std::string& missingMessage) {
  auto image = plat::imageNamed(name);
  if (!image) plat::assertionFailed(missingMessage);
  auto picture = PixPicture::create(pixImageFromImage(*image));
  if (!picture) plat::assertionFailed(missingMessage);
  pictures_.push_back(picture);
  return picture;
}

void PixLookupLook::attach(const std::shared_ptr<PixPicture>& picture, const std::shared_ptr<PixLookupFilter>& lookup) {
  picture->addTarget(lookup, 1);
  picture->processImage();
}

void PixLookupLook::prepareForImageCapture() {
  for (auto& picture : pictures_) picture->processImage();
  PixFilterGroup::prepareForImageCapture();
}

}  // namespace pix
