/*
 * Turns each cell of the pixellate grid into a dot: the cell is sampled once at its centre, and a
 * pixel is black when its aspect-corrected distance from that centre is within a radius that
 * shrinks as the sampled luminance rises.
 */
#include "pix/filters/PixHalftoneFilter.h"

namespace pix {

namespace {
std::string halftoneShader() {
  return std::string(R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float fractionalWidthOfPixel;
uniform highp float aspectRatio;
const highp vec3 W = vec3(0.2125, 0.7154, 0.0721);
)") + kPixAspectDistanceFunction +
         R"(void main() {
  highp vec2 cell = vec2(fractionalWidthOfPixel, fractionalWidthOfPixel / aspectRatio);
  highp vec2 samplePos = textureCoordinate - mod(textureCoordinate, cell) + 0.5 * cell;
  highp float luminance = dot(texture2D(inputImageTexture, samplePos).rgb, W);
  highp float dotRadius = fractionalWidthOfPixel * 0.5 * (1.0 - luminance);
  highp float white = 1.0 - step(aspectDistance(samplePos, textureCoordinate), dotRadius);
  gl_FragColor = vec4(vec3(white), 1.0);
}
)";
}
}  // namespace

// At the default width of 0.01, a black cell gets a dot of radius 0.005 (half the cell), and a
// white cell gets no dot.
PixHalftoneFilter::PixHalftoneFilter() : PixPixellateFilter(halftoneShader()) { setFractionalWidthOfAPixel(0.01f); }

}  // namespace pix
