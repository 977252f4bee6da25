#pragma once
// The pass-through filter: input 0 unchanged.
#include "pix/PixFilter.h"

namespace camera {

class VXFilterNormal : public pix::PixFilter {
 public:
  VXFilterNormal();
};

}  // namespace camera
