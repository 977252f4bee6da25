/*
 * Sizes a picture by passing the main screen's width and height to the image object's own length
 * rules.
 */
#include "store/VXPictureSize.h"

#include "platform/ui/Screen.h"
#include "pose/packs/VXImageObject.h"

namespace store {

plat::Size shownPictureSize(const pose::VXImageObject& image) {
  const plat::Rect screen = plat::Screen::main().bounds();
  return {image.widthValue(screen.width()), image.heightValue(screen.height())};
}

}  // namespace store
