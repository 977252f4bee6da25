/*
 * Scales red, green and blue by three shader uniforms, each setter storing its factor and pushing
 * it straight to its location.
 */
#include "pix/filters/PixRGBFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Alpha passes through; factors are not clamped, so 0 removes a channel and 2 doubles it.
const char* const kRGBFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float redAdjustment;
uniform highp float greenAdjustment;
uniform highp float blueAdjustment;
void main() {
  highp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = vec4(c.r * redAdjustment, c.g * greenAdjustment, c.b * blueAdjustment, c.a);
}
)";
}  // namespace

// Locations are looked up before the setters, which push to them; all factors start at 1, leaving
// the picture unchanged.
PixRGBFilter::PixRGBFilter() : PixFilter(kRGBFilterFragmentShader) {
  redAdjustmentUniform_ = uniformLocation(filterProgram_, "redAdjustment");
  greenAdjustmentUniform_ = uniformLocation(filterProgram_, "greenAdjustment");
  blueAdjustmentUniform_ = uniformLocation(filterProgram_, "blueAdjustment");
  setRed(1.0f);
  setGreen(1.0f);
  setBlue(1.0f);
}

void PixRGBFilter::setRed(float value) {
  red_ = value;
  setFloat(value, redAdjustmentUniform_, filterProgram_);
}

void PixRGBFilter::setGreen(float value) {
  green_ = value;
  setFloat(value, greenAdjustmentUniform_, filterProgram_);
}

void PixRGBFilter::setBlue(float value) {
  blue_ = value;
  setFloat(value, blueAdjustmentUniform_, filterProgram_);
}

}  // namespace pix
