/*
 * Pixellates inside a circle around the centre and passes other fragments through; the cell
 * sampling is the same as the plain pixellate filter's.
 */
#include "pix/filters/PixPixellatePositionFilter.h"

#include "pix/filters/PixMinimumWidth.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// The circle test uses the fragment, not its cell centre, so a cell crossing the edge is cut along
// the circle.
std::string pixellatePositionShader() {
  return std::string(R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float fractionalWidthOfPixel;
uniform highp float aspectRatio;
uniform highp vec2 pixelateCenter;
uniform highp float pixelateRadius;
)") + kPixAspectDistanceFunction +
         R"(void main() {
  if (aspectDistance(pixelateCenter, textureCoordinate) < pixelateRadius) {
    highp vec2 cell = vec2(fractionalWidthOfPixel, fractionalWidthOfPixel / aspectRatio);
    highp vec2 samplePos = textureCoordinate - mod(textureCoordinate, cell) + 0.5 * cell;
    gl_FragColor = texture2D(inputImageTexture, samplePos);
  } else {
    gl_FragColor = texture2D(inputImageTexture, textureCoordinate);
  }
}
)";
}
}  // namespace

PixPixellatePositionFilter::PixPixellatePositionFilter()
    : PixGeometryFilter(pixellatePositionShader(), "pixelateCenter") {
  fractionalWidthOfAPixelUniform_ = uniformLocation(filterProgram_, "fractionalWidthOfPixel");
  radiusUniform_ = uniformLocation(filterProgram_, "pixelateRadius");
  // Both setters come after the lookups because they push to those locations.
  setFractionalWidthOfAPixel(0.05f);
  setRadius(0.25f);
}

void PixPixellatePositionFilter::setFractionalWidthOfAPixel(float value) {
  // Stores the clamped width, so the getter returns it.
  fractionalWidthOfAPixel_ = atLeastOneTexel(value, inputTextureSize_.width);
  setFloat(fractionalWidthOfAPixel_, fractionalWidthOfAPixelUniform_, filterProgram_);
}

void PixPixellatePositionFilter::setRadius(float value) {
  // No range check: a radius of zero or below leaves the whole picture unchanged, since dist <
  // radius never holds.
  radius_ = value;
  setFloat(value, radiusUniform_, filterProgram_);
}

}  // namespace pix
