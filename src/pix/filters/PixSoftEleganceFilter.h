#pragma once
// The "soft elegance" look: a first grade, a soft glow (a 10-pixel Gaussian
// blur of the graded image laid over it at 0.14), then a second grade.
#include "pix/filters/PixLookupLook.h"

namespace pix {

class PixSoftEleganceFilter : public PixLookupLook {
 public:
  PixSoftEleganceFilter();

  const std::shared_ptr<PixPicture>& lookupImageSource1() const { return lookupImageSource1_; }
  const std::shared_ptr<PixPicture>& lookupImageSource2() const { return lookupImageSource2_; }

 private:
  std::shared_ptr<PixPicture> lookupImageSource1_, lookupImageSource2_;
};

}  // namespace pix
