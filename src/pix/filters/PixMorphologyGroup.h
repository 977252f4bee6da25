#pragma once
// Two morphology passes of one radius in a chain: erosion then dilation
// (opening) or dilation then erosion (closing). The opening and closing
// groups of grey and colour images are this shape with their members.
#include <memory>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixTwoPassTextureSamplingFilter;

class PixMorphologyGroup : public PixFilterGroup {
 protected:
  // Stored in the group and set on both members; the grey groups make
  // these public.
  float verticalTexelSpacing() const { return verticalTexelSpacing_; }
  void setVerticalTexelSpacing(float spacing);
  float horizontalTexelSpacing() const { return horizontalTexelSpacing_; }
  void setHorizontalTexelSpacing(float spacing);

  PixMorphologyGroup(std::shared_ptr<PixTwoPassTextureSamplingFilter> first,
                     std::shared_ptr<PixTwoPassTextureSamplingFilter> second);

  std::shared_ptr<PixTwoPassTextureSamplingFilter> first_, second_;

 private:
  float verticalTexelSpacing_ = 1.0f, horizontalTexelSpacing_ = 1.0f;
};

}  // namespace pix
