/*
 * Rotates each pixel's hue by converting RGB to YIQ, turning the (I, Q) chroma vector by an angle
 * and converting back, with Y' and alpha carried through. The angle lives in the hueAdjust uniform
 * and is set through setHue.
 */
#include "pix/filters/PixHueFilter.h"

#include <cmath>

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kHueFilterFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform mediump float hueAdjust;
const highp vec4 kRGBToYPrime = vec4(0.299, 0.587, 0.114, 0.0);
const highp vec4 kRGBToI = vec4(0.595716, -0.274453, -0.321263, 0.0);
const highp vec4 kRGBToQ = vec4(0.211456, -0.522591, 0.31135, 0.0);
const highp vec4 kYIQToR = vec4(1.0, 0.9563, 0.6210, 0.0);
const highp vec4 kYIQToG = vec4(1.0, -0.2721, -0.6474, 0.0);
const highp vec4 kYIQToB = vec4(1.0, -1.1070, 1.7046, 0.0);
void main() {
  highp vec4 color = texture2D(inputImageTexture, textureCoordinate);
  highp float YPrime = dot(color, kRGBToYPrime);
  highp float I = dot(color, kRGBToI);
  highp float Q = dot(color, kRGBToQ);
  highp float hue = atan(Q, I);
  highp float chroma = sqrt(I * I + Q * Q);
  hue -= hueAdjust;
  Q = chroma * sin(hue);
  I = chroma * cos(hue);
  highp vec4 yIQ = vec4(YPrime, I, Q, 0.0);
  color.r = dot(yIQ, kYIQToR);
  color.g = dot(yIQ, kYIQToG);
  color.b = dot(yIQ, kYIQToB);
  gl_FragColor = color;
}
)";
}  // namespace

PixHueFilter::PixHueFilter() : PixFilter(kHueFilterFragmentShader) {
  hueAdjustUniform_ = uniformLocation(filterProgram_, "hueAdjust");
  // Starts at a quarter turn: 90 degrees becomes pi / 2 radians.
  setHue(90.0f);
}

void PixHueFilter::setHue(float degrees) {
  // std::fmod keeps the sign, so -450 degrees becomes -90, about -1.571 radians; the shader
  // subtracts this angle from each pixel's hue.
  hue_ = static_cast<float>(std::fmod(degrees, 360.0f) * M_PI / 180.0);
  setFloat(hue_, hueAdjustUniform_, filterProgram_);
}

}  // namespace pix
