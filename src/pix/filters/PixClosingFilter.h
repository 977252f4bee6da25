#pragma once
// Dilation then erosion of the red channel: fills dark gaps smaller than
// the neighbourhood.
#include <memory>

#include "pix/filters/PixMorphologyGroup.h"

namespace pix {

class PixErosionFilter;
class PixDilationFilter;

class PixClosingFilter : public PixMorphologyGroup {
 public:
  explicit PixClosingFilter(unsigned radius = 1);

  std::shared_ptr<PixErosionFilter> erosionFilter() const;
  std::shared_ptr<PixDilationFilter> dilationFilter() const;
  using PixMorphologyGroup::horizontalTexelSpacing;
  using PixMorphologyGroup::setHorizontalTexelSpacing;
  using PixMorphologyGroup::setVerticalTexelSpacing;
  using PixMorphologyGroup::verticalTexelSpacing;
};

}  // namespace pix
