/*
 * Builds a radius-limited scaling shader around a caller's factor expression and keeps radius and
 * scale in step with their uniforms.
 */
#include "pix/filters/PixRadialScaleFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// The expression is pasted in as GLSL text. Example with the pinch expression and scale 0.5: dist
// 0.25 gives 1 + 0.25 / 0.5 x 0.5 = 1.25, so the sample lies 1.25 times as far from the centre.
std::string radialScaleShader(const std::string& factorExpression) {
  return std::string(R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 center;
uniform highp float radius;
uniform highp float scale;
uniform highp float aspectRatio;
)") + kPixAspectDistanceFunction +
         R"(void main() {
  highp vec2 coordinate = textureCoordinate;
  highp float dist = aspectDistance(center, textureCoordinate);
  if (dist < radius) {
    highp float factor = )" +
         factorExpression + R"(;
    coordinate = center + (textureCoordinate - center) * factor;
  }
  gl_FragColor = texture2D(inputImageTexture, coordinate);
}
)";
}
}  // namespace

PixRadialScaleFilter::PixRadialScaleFilter(const std::string& factorExpression, float radius, float scale)
    : PixGeometryFilter(radialScaleShader(factorExpression), "center") {
  radiusUniform_ = uniformLocation(filterProgram_, "radius");
  scaleUniform_ = uniformLocation(filterProgram_, "scale");
  // The setters follow the lookups, since they push to those locations.
  setRadius(radius);
  setScale(scale);
}

void PixRadialScaleFilter::setRadius(float value) {
  radius_ = value;
  setFloat(value, radiusUniform_, filterProgram_);
}

void PixRadialScaleFilter::setScale(float value) {
  scale_ = value;
  setFloat(value, scaleUniform_, filterProgram_);
}

}  // namespace pix
