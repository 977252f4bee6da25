/*
 * The constructor looks up both uniforms and applies the defaults through the setters, so each
 * stored value matches what the shader holds; each setter stores its value, then uploads it.
 */
#include "pix/filters/PixCrosshatchFilter.h"

#include "pix/filters/PixMinimumWidth.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Example with the defaults (spacing 0.03, width 0.003): a pixel lies on a first-family line where
// (x + y) mod 0.03 ≤ 0.003. Luminance 0.4 is below 1.0, 0.75 and 0.5, so three families are drawn.
// The third and fourth families are shifted by half a spacing, so their lines fall between those
// of the first two.
const char* const kCrosshatchFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float crossHatchSpacing;
uniform highp float lineWidth;
const highp vec3 W = vec3(0.2125, 0.7154, 0.0721);
void main() {
  highp float luminance = dot(texture2D(inputImageTexture, textureCoordinate).rgb, W);
  highp float x = textureCoordinate.x;
  highp float y = textureCoordinate.y;
  highp float halfSpacing = crossHatchSpacing / 2.0;
  lowp vec4 colour = vec4(1.0);
  if (luminance < 1.0 && mod(x + y, crossHatchSpacing) <= lineWidth) colour = vec4(0.0, 0.0, 0.0, 1.0);
  if (luminance < 0.75 && mod(x - y, crossHatchSpacing) <= lineWidth) colour = vec4(0.0, 0.0, 0.0, 1.0);
  if (luminance < 0.5 && mod(x + y - halfSpacing, crossHatchSpacing) <= lineWidth) colour = vec4(0.0, 0.0, 0.0, 1.0);
  if (luminance < 0.3 && mod(x - y - halfSpacing, crossHatchSpacing) <= lineWidth) colour = vec4(0.0, 0.0, 0.0, 1.0);
  gl_FragColor = colour;
}
)";
}  // namespace

PixCrosshatchFilter::PixCrosshatchFilter() : PixFilter(kCrosshatchFilterFragmentShader) {
  crossHatchSpacingUniform_ = uniformLocation(filterProgram_, "crossHatchSpacing");
  lineWidthUniform_ = uniformLocation(filterProgram_, "lineWidth");
  setCrossHatchSpacing(0.03f);
  setLineWidth(0.003f);
}

void PixCrosshatchFilter::setCrossHatchSpacing(float value) {
  // The clamp uses the input width known at the time of the call; a later size change does not
  // clamp it again.
  crossHatchSpacing_ = atLeastOneTexel(value, inputTextureSize_.width);
  setFloat(crossHatchSpacing_, crossHatchSpacingUniform_, filterProgram_);
}

void PixCrosshatchFilter::setLineWidth(float value) {
  // Unlike the spacing, the width is not clamped.
  lineWidth_ = value;
  setFloat(value, lineWidthUniform_, filterProgram_);
}

}  // namespace pix
