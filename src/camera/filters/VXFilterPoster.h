#pragma once
// The poster look: the glow's red channel through the poster map.
#include "camera/filters/VXFilterMapGroup.h"

namespace camera {

class VXFilterPoster : public VXFilterMapGroup {
 public:
  VXFilterPoster() : VXFilterMapGroup("filter_map_poster.jpg") {}
};

}  // namespace camera
