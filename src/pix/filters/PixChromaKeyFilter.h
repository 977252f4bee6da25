#pragma once
// Makes pixels near a key colour transparent: the distance between the two
// colours' chroma (Cr, Cb) goes through a smoothstep from
// `thresholdSensitivity` to `thresholdSensitivity + smoothing` into alpha.
#include "pix/PixFilter.h"
#include "pix/filters/PixChromaKeyed.h"

namespace pix {

class PixChromaKeyFilter : public PixChromaKeyed<PixFilter> {
 public:
  PixChromaKeyFilter();
};

}  // namespace pix
