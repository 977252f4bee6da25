#pragma once
// The blue-ink look: the glow's red channel through the blue-ink map.
#include "camera/filters/VXFilterMapGroup.h"

namespace camera {

class VXFilterBlueInk : public VXFilterMapGroup {
 public:
  VXFilterBlueInk() : VXFilterMapGroup("filter_map_blueink.jpg") {}
};

}  // namespace camera
