/*
 * Applies the haze formula through two uniforms. Their locations are looked up once in the
 * constructor, and each setter stores its value and pushes it to the program.
 */
#include "pix/filters/PixHazeFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kHazeFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float hazeDistance;
uniform highp float slope;
void main() {
  highp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  highp float d = textureCoordinate.y * slope + hazeDistance;
  highp float denominator = 1.0 - d;
  if (abs(denominator) < 0.0001) {
    gl_FragColor = step(vec4(1.0), c);
  } else {
    gl_FragColor = (c - vec4(d)) / denominator;
  }
}
)";
}  // namespace

PixHazeFilter::PixHazeFilter() : PixFilter(kHazeFilterFragmentShader) {
  hazeDistanceUniform_ = uniformLocation(filterProgram_, "hazeDistance");
  slopeUniform_ = uniformLocation(filterProgram_, "slope");
  // With the defaults, d = 0.2 everywhere, so a component of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5.
  setDistance(0.2f);
  setSlope(0.0f);
}

void PixHazeFilter::setDistance(float value) {
  distance_ = value;
  setFloat(value, hazeDistanceUniform_, filterProgram_);
}

void PixHazeFilter::setSlope(float value) {
  slope_ = value;
  setFloat(value, slopeUniform_, filterProgram_);
}

}  // namespace pix
