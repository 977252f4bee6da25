#pragma once
// Erosion then dilation of the red channel: removes bright specks smaller
// than the neighbourhood and keeps larger shapes.
#include <memory>

#include "pix/filters/PixMorphologyGroup.h"

namespace pix {

class PixErosionFilter;
class PixDilationFilter;

class PixOpeningFilter : public PixMorphologyGroup {
 public:
  explicit PixOpeningFilter(unsigned radius = 1);

  std::shared_ptr<PixErosionFilter> erosionFilter() const;
  std::shared_ptr<PixDilationFilter> dilationFilter() const;
  using PixMorphologyGroup::horizontalTexelSpacing;
  using PixMorphologyGroup::setHorizontalTexelSpacing;
  using PixMorphologyGroup::setVerticalTexelSpacing;
  using PixMorphologyGroup::verticalTexelSpacing;
};

}  // namespace pix
