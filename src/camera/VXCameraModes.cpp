#include "camera/VXCameraModes.h"

namespace camera {

namespace {
const char* const kFlashImages[4] = {"camera_flash_off.png", "camera_flash_on.png", "camera_flash_auto.png",
                                     "camera_flash_light.png"};
}  // namespace

const char* flashImageFor(VXFlashMode mode) {
  // LeaveTorch is a request, never shown; it shows as torch's neighbour, off.
  const int index = static_cast<int>(mode);
  return kFlashImages[index >= 0 && index <= 3 ? index : 0];
}

const char* flashImageFor(VXFrontFlashMode mode) {
  return kFlashImages[mode == VXFrontFlashMode::On ? 1 : 0];
}

}  // namespace camera
