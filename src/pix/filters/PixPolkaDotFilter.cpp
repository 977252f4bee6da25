/*
 * Reuses the pixellate cells and width uniform, adding a dot-radius test against each cell's
 * centre.
 */
#include "pix/filters/PixPolkaDotFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// step gives 1 when the aspect distance to the cell centre is at most width x 0.5 x dotScaling:
// width 0.05 and 0.9 give radius 0.0225; outside it, rgb turns black.
std::string polkaDotShader() {
  return std::string(R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float fractionalWidthOfPixel;
uniform highp float aspectRatio;
uniform highp float dotScaling;
)") + kPixAspectDistanceFunction +
         R"(void main() {
  highp vec2 cell = vec2(fractionalWidthOfPixel, fractionalWidthOfPixel / aspectRatio);
  highp vec2 samplePos = textureCoordinate - mod(textureCoordinate, cell) + 0.5 * cell;
  highp float inside = step(aspectDistance(samplePos, textureCoordinate), fractionalWidthOfPixel * 0.5 * dotScaling);
  lowp vec4 colour = texture2D(inputImageTexture, samplePos);
  gl_FragColor = vec4(colour.rgb * inside, colour.a);
}
)";
}
}  // namespace

PixPolkaDotFilter::PixPolkaDotFilter() : PixPixellateFilter(polkaDotShader()) {
  dotScalingUniform_ = uniformLocation(filterProgram_, "dotScaling");
  setDotScaling(0.9f);
}

void PixPolkaDotFilter::setDotScaling(float value) {
  // Not range-checked; 0 blacks out all but exact cell centres.
  dotScaling_ = value;
  setFloat(value, dotScalingUniform_, filterProgram_);
}

}  // namespace pix
