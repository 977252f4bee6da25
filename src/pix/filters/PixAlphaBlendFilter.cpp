/*
 * A two-input filter whose one parameter is the mixturePercent uniform, looked up once on the
 * filter's program and written by setMix.
 */
#include "pix/filters/PixAlphaBlendFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kAlphaBlendFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform lowp float mixturePercent;
void main() {
  lowp vec4 textureColor = texture2D(inputImageTexture, textureCoordinate);
  lowp vec4 textureColor2 = texture2D(inputImageTexture2, textureCoordinate2);
  gl_FragColor = vec4(mix(textureColor.rgb, textureColor2.rgb, textureColor2.a * mixturePercent), textureColor.a);
}
)";
}  // namespace

// The location is fetched before setMix so that the first write reaches the program. At 0.5, with
// an opaque second input, both colours are mixed evenly.
PixAlphaBlendFilter::PixAlphaBlendFilter() : PixTwoInputFilter(kAlphaBlendFilterFragmentShader) {
  mixUniform_ = uniformLocation(filterProgram_, "mixturePercent");
  setMix(0.5f);
}

void PixAlphaBlendFilter::setMix(float value) {
  mix_ = value;
  setFloat(value, mixUniform_, filterProgram_);
}

}  // namespace pix
