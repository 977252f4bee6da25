/*
 * Keeps both colours as four-component values but uploads only their first three components. The
 * stored fourth component is never used, and the output alpha is the input's.
 */
#include "pix/filters/PixFalseColorFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Example with the defaults: luminance 0.5 gives mix((0, 0, 0.5), (1, 0, 0), 0.5) = (0.5, 0,
// 0.25).
const char* const kFalseColorFilterFragmentShader = R"(precision lowp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform vec3 firstColor;
uniform vec3 secondColor;
const mediump vec3 luminanceWeighting = vec3(0.2125, 0.7154, 0.0721);
void main() {
  lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  float luminance = dot(c.rgb, luminanceWeighting);
  gl_FragColor = vec4(mix(firstColor.rgb, secondColor.rgb, luminance), c.a);
}
)";
}  // namespace

PixFalseColorFilter::PixFalseColorFilter() : PixFilter(kFalseColorFilterFragmentShader) {
  firstColorUniform_ = uniformLocation(filterProgram_, "firstColor");
  secondColorUniform_ = uniformLocation(filterProgram_, "secondColor");
  // The member initialisers already hold these values; these calls are what upload them to the
  // program.
  setFirstColor({0.0f, 0.0f, 0.5f, 1.0f});
  setSecondColor({1.0f, 0.0f, 0.0f, 1.0f});
}

void PixFalseColorFilter::setFirstColor(const PixVector4& color) {
  firstColor_ = color;
  // Sends the upload through the three-float setter, so both paths share one uniform write.
  setFirstColorRed(color.one, color.two, color.three);
}

void PixFalseColorFilter::setSecondColor(const PixVector4& color) {
  secondColor_ = color;
  setSecondColorRed(color.one, color.two, color.three);
}

void PixFalseColorFilter::setFirstColorRed(float red, float green, float blue) {
  setVec3({red, green, blue}, firstColorUniform_, filterProgram_);
}

void PixFalseColorFilter::setSecondColorRed(float red, float green, float blue) {
  setVec3({red, green, blue}, secondColorUniform_, filterProgram_);
}

}  // namespace pix
