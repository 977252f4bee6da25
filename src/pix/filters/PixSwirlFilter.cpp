/*
 * Swirl around a centre in a single fragment shader. The setters keep the radius and angle
 * uniforms in step with their fields, and the centre is handled through PixGeometryFilter.
 */
#include "pix/filters/PixSwirlFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Points at or beyond the radius are sampled unchanged. Inside, the turn grows with the square of
// closeness to the centre: radius 0.5 and distance 0.25 give p 0.5 and theta 0.25 x 1 x 8 = 2
// radians.
const char* const kSwirlFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 center;
uniform highp float radius;
uniform highp float angle;
void main() {
  highp vec2 coordinate = textureCoordinate;
  highp float dist = distance(center, textureCoordinate);
  if (dist < radius) {
    highp float percent = (radius - dist) / radius;
    highp float theta = percent * percent * angle * 8.0;
    highp float s = sin(theta);
    highp float c = cos(theta);
    highp vec2 v = textureCoordinate - center;
    coordinate = vec2(dot(v, vec2(c, -s)), dot(v, vec2(s, c))) + center;
  }
  gl_FragColor = texture2D(inputImageTexture, coordinate);
}
)";
}  // namespace

PixSwirlFilter::PixSwirlFilter() : PixGeometryFilter(kSwirlFilterFragmentShader, "center") {
  radiusUniform_ = uniformLocation(filterProgram_, "radius");
  angleUniform_ = uniformLocation(filterProgram_, "angle");
  // The defaults go through the setters so that the fields and uniforms agree from the start.
  setRadius(0.5f);
  setAngle(1.0f);
}

void PixSwirlFilter::setRadius(float value) {
  radius_ = value;
  setFloat(value, radiusUniform_, filterProgram_);
}

void PixSwirlFilter::setAngle(float value) {
  angle_ = value;
  setFloat(value, angleUniform_, filterProgram_);
}

}  // namespace pix
