#pragma once
// Erosion then dilation of all four channels.
#include <memory>

#include "pix/filters/PixMorphologyGroup.h"

namespace pix {

class PixRGBErosionFilter;
class PixRGBDilationFilter;

class PixRGBOpeningFilter : public PixMorphologyGroup {
 public:
  explicit PixRGBOpeningFilter(unsigned radius = 1);

  std::shared_ptr<PixRGBErosionFilter> erosionFilter() const;
  std::shared_ptr<PixRGBDilationFilter> dilationFilter() const;
};

}  // namespace pix
