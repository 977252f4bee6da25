#pragma once
// A colour look stored as an image: input 1 is a 512 x 512 lookup image of
// 8 x 8 tiles of 64 x 64 texels (tile n holds blue level n / 63, red along x,
// green along y). Each colour of input 0 is looked up in the two tiles around
// its blue level, half a texel inside each tile, and the two are mixed; alpha
// is the input's.
#include <string>

#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixLookupFilter : public PixTwoInputFilter {
 public:
  PixLookupFilter();

  // The lookup shader (input 0 the picture, input 1 the lookup image), for
  // filters that apply the same look with other inputs around it.
  static const char* fragmentShader();
  // The look as a GLSL function `highp vec4 <name>(highp vec4 colour)`
  // reading the lookup image from the sampler `sampler`, for shaders that
  // apply it at the end of other work in the same pass.
  static std::string lookFunction(const std::string& name, const std::string& sampler);
};

}  // namespace pix
