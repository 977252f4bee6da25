#pragma once
// Shows the overlay where the base is near a key colour: the chroma (Cr, Cb)
// distance between the base and the key goes through a smoothstep from
// `thresholdSensitivity` to `thresholdSensitivity + smoothing`, and the
// overlay is mixed in by one minus that.
#include "pix/PixTwoInputFilter.h"
#include "pix/filters/PixChromaKeyed.h"

namespace pix {

class PixChromaKeyBlendFilter : public PixChromaKeyed<PixTwoInputFilter> {
 public:
  PixChromaKeyBlendFilter();
};

}  // namespace pix
