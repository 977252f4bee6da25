/*
 * Keeps the last reported device orientation in one process-wide atomic and maps it to an image
 * orientation.
 */
#include "pix/PixDeviceOrientation.h"

#include <atomic>

namespace pix {

namespace {
// Atomic, so the motion source can write it while capture code reads it on another thread; it
// reads as portrait until the first report.
std::atomic<PixDeviceOrientation> gOrientation{PixDeviceOrientation::Portrait};
}

PixDeviceOrientation currentDeviceOrientation() { return gOrientation.load(); }

void setCurrentDeviceOrientation(PixDeviceOrientation orientation) { gOrientation.store(orientation); }

PixImageOrientation imageOrientationForDeviceOrientation(PixDeviceOrientation orientation) {
  switch (orientation) {
    case PixDeviceOrientation::Portrait: return PixImageOrientation::Up;
    case PixDeviceOrientation::PortraitUpsideDown: return PixImageOrientation::Down;
    case PixDeviceOrientation::LandscapeLeft: return PixImageOrientation::Left;
    case PixDeviceOrientation::LandscapeRight: return PixImageOrientation::Right;
    default: return PixImageOrientation::Up;
  }
}

}  // namespace pix
