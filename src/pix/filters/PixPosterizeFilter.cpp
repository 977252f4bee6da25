/*
 * Quantises colours by rounding each scaled component to the nearest whole step.
 */
#include "pix/filters/PixPosterizeFilter.h"

#include <algorithm>

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Example: 10 levels turn 0.34 into floor(3.4 + 0.5) / 10 = 0.3.
const char* const kPosterizeFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float colorLevels;
void main() {
  highp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = floor((c * colorLevels) + vec4(0.5)) / colorLevels;
}
)";
}  // namespace

PixPosterizeFilter::PixPosterizeFilter() : PixFilter(kPosterizeFilterFragmentShader) {
  colorLevelsUniform_ = uniformLocation(filterProgram_, "colorLevels");
  setColorLevels(10);
}

void PixPosterizeFilter::setColorLevels(unsigned levels) {
  colorLevels_ = levels;
  // With 0 set, the shader gets 1, so each component rounds to 0 or 1.
  setFloat(static_cast<float>(std::max(levels, 1u)), colorLevelsUniform_, filterProgram_);
}

}  // namespace pix
