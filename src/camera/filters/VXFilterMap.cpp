/*
 * Hands the three-row map shader to VXFilterTexture6.
 */
#include "camera/filters/VXFilterMap.h"

namespace camera {

namespace {
// 0.16666, 0.5 and 0.83333 are the centres of a three-row image's rows, so each channel reads only
// its own row, at an x equal to its value.
const char* const kMapFragmentShader = R"(

precision lowp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main() {
  vec4 color = texture2D(inputImageTexture, textureCoordinate);
  float r = texture2D(inputImageTexture2, vec2(color.r, 0.16666)).r;
  float g = texture2D(inputImageTexture2, vec2(color.g, 0.5)).g;
  float b = texture2D(inputImageTexture2, vec2(color.b, 0.83333)).b;
  gl_FragColor = vec4(r, g, b, color.a);
}
)";
}  // namespace

VXFilterMap::VXFilterMap() : VXFilterTexture6(kMapFragmentShader) {}

}  // namespace camera
