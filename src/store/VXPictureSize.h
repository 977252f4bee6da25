#pragma once
// The size a picture of the catalogue or of a pack document is shown at:
// each side held between a tappable length and the screen's own side
// (pose::VXImageObject::lengthOf), so a box or a card never covers the
// screen's controls and can always be seen and tapped. Main thread (reads
// the screen).

#include "platform/gfx/Geometry.h"

namespace pose {
class VXImageObject;
}

namespace store {

plat::Size shownPictureSize(const pose::VXImageObject& image);

}  // namespace store
