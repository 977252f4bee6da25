/*
 * Loads lookup images from the bundle as pictures, feeds each to a lookup filter's second input,
 * and keeps them so they can be pushed through again before a still capture. useSingleLookup
 * covers the common case of one lookup filter that is both the group's entry and its exit.
 */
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
  // Both failures, no bundle image and no picture made from it, report the same message.
  if (!image) plat::assertionFailed(missingMessage);
  auto picture = PixPicture::create(pixImageFromImage(*image));
  if (!picture) plat::assertionFailed(missingMessage);
  // Kept so prepareForImageCapture can process it again.
  pictures_.push_back(picture);
  return picture;
}

void PixLookupLook::attach(const std::shared_ptr<PixPicture>& picture, const std::shared_ptr<PixLookupFilter>& lookup) {
  // Index 1 because the picture is the lookup image; input 0 stays free for the frames entering
  // the group.
  picture->addTarget(lookup, 1);
  picture->processImage();
}

std::shared_ptr<PixPicture> PixLookupLook::useSingleLookup(const std::string& name, const std::string& className) {
  auto source = loadLookupImage(name, "To use " + className + " you need to add " + name +
                                          " from Pix/framework/Resources to your application bundle.");
  auto lookup = std::make_shared<PixLookupFilter>();
  addFilter(lookup);
  attach(source, lookup);
  setInitialFilters({lookup});
  setTerminalFilter(lookup);
  return source;
}

void PixLookupLook::prepareForImageCapture() {
  // The lookup pictures run before the group's own preparation, so each lookup filter has its
  // second input when the capture frame arrives.
  for (auto& picture : pictures_) picture->processImage();
  PixFilterGroup::prepareForImageCapture();
}

}  // namespace pix
