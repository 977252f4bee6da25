#pragma once
// Dilation then erosion of all four channels.
#include <memory>

#include "pix/filters/PixMorphologyGroup.h"

namespace pix {

class PixRGBErosionFilter;
class PixRGBDilationFilter;

class PixRGBClosingFilter : public PixMorphologyGroup {
 public:
  explicit PixRGBClosingFilter(unsigned radius = 1);

  std::shared_ptr<PixRGBErosionFilter> erosionFilter() const;
  std::shared_ptr<PixRGBDilationFilter> dilationFilter() const;
};

}  // namespace pix
