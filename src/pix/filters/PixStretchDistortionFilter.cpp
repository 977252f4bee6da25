/*
 * Stretch distortion around a movable centre, done entirely in the fragment shader.
 * PixGeometryFilter handles the center uniform by name.
 */
#include "pix/filters/PixStretchDistortionFilter.h"

namespace pix {

namespace {
// Coordinates go to -1..1 around the centre. Each axis distance d maps to 0.5d below 0.25 and to d
// at 0.5 and beyond, blended smoothly between. For example, d 0.2 samples at 0.1.
const char* const kStretchDistortionFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 center;
void main() {
  highp vec2 normCenter = 2.0 * center - 1.0;
  highp vec2 v = 2.0 * textureCoordinate - 1.0 - normCenter;
  highp vec2 s = sign(v);
  v = abs(v);
  v = 0.5 * v + 0.5 * smoothstep(0.25, 0.5, v) * v;
  v = s * v + normCenter;
  gl_FragColor = texture2D(inputImageTexture, v / 2.0 + 0.5);
}
)";
}  // namespace

PixStretchDistortionFilter::PixStretchDistortionFilter()
    : PixGeometryFilter(kStretchDistortionFilterFragmentShader, "center") {}

}  // namespace pix
