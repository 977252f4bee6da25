#pragma once
// Newspaper halftone: each pixellate cell becomes a black dot on white whose
// radius grows as the cell's luminance falls. Opaque output.
#include "pix/filters/PixPixellateFilter.h"

namespace pix {

class PixHalftoneFilter : public PixPixellateFilter {
 public:
  PixHalftoneFilter();
};

}  // namespace pix
