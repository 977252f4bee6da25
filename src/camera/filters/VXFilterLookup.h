#pragma once
// A colour look from a 512 x 512 lookup image of 8 x 8 tiles (input 1): blue
// picks two neighbouring tiles, red and green the texel inside each, and the
// two samples are mixed by blue's fraction. Keeps the input's alpha.
#include "camera/filters/VXFilterTexture6.h"

namespace camera {

class VXFilterLookup : public VXFilterTexture6 {
 public:
  VXFilterLookup();
  std::string lookFunction() const override;
};

}  // namespace camera
