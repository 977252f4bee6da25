#pragma once
// The "tessaline" look: one lookup filter reading "lookup_tessaline.png".
#include "pix/filters/PixLookupLook.h"

namespace pix {

class PixTessalineFilter : public PixLookupLook {
 public:
  PixTessalineFilter();

  const std::shared_ptr<PixPicture>& lookupImageSource() const { return lookupImageSource_; }

 private:
  std::shared_ptr<PixPicture> lookupImageSource_;
};

}  // namespace pix
