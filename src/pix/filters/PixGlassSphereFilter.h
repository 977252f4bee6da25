#pragma once
// A lit glass ball: the refracted picture seen upside down through the ball,
// brightened towards its rim and with a highlight towards the upper left.
// Opaque inside the ball, transparent black outside.
#include "pix/filters/PixSphereRefractionFilter.h"

namespace pix {

class PixGlassSphereFilter : public PixSphereRefractionFilter {
 public:
  PixGlassSphereFilter();
};

}  // namespace pix
