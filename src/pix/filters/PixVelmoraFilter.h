#pragma once
// The "velmora" look: one lookup filter reading "lookup_velmora.png".
#include "pix/filters/PixLookupLook.h"

namespace pix {

class PixVelmoraFilter : public PixLookupLook {
 public:
  PixVelmoraFilter();

  const std::shared_ptr<PixPicture>& lookupImageSource() const { return lookupImageSource_; }

 private:
  std::shared_ptr<PixPicture> lookupImageSource_;
};

}  // namespace pix
