/*
 * Stretches or flattens colours about mid-grey by a single uniform set through setContrast.
 */
#include "pix/filters/PixContrastFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// c = 0.75 with contrast 2 gives 0.25 × 2 + 0.5 = 1.0; contrast 1 leaves colours as they are,
// which is why the constructor sets it.
const char* const kContrastFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float contrast;
void main() {
  lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = vec4((c.rgb - vec3(0.5)) * contrast + vec3(0.5), c.a);
}
)";
}  // namespace

PixContrastFilter::PixContrastFilter() : PixFilter(kContrastFilterFragmentShader) {
  contrastUniform_ = uniformLocation(filterProgram_, "contrast");
  setContrast(1.0f);
}

void PixContrastFilter::setContrast(float value) {
  contrast_ = value;
  setFloat(value, contrastUniform_, filterProgram_);
}

}  // namespace pix
