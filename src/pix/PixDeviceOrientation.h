#pragma once
// The device's physical orientation, as the motion source last reported it.
// Read by the capture operations that take no orientation argument.
#include "pix/PixTypes.h"

namespace pix {

PixDeviceOrientation currentDeviceOrientation();
void setCurrentDeviceOrientation(PixDeviceOrientation orientation);
// Portrait gives up, upside down down, landscape left left, landscape right
// right; anything else up.
PixImageOrientation imageOrientationForDeviceOrientation(PixDeviceOrientation orientation);

}  // namespace pix
