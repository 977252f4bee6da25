/*
 * Blends each colour with its own grey, weighted by the saturation uniform, which the setter keeps
 * in step.
 */
#include "pix/filters/PixSaturationFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Example: saturation 0 gives pure grey, 1 gives the input, 2 pushes each channel twice as far
// from the luminance; alpha passes through.
const char* const kSaturationFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float saturation;
const mediump vec3 luminanceWeighting = vec3(0.2125, 0.7154, 0.0721);
void main() {
  lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  lowp float luminance = dot(c.rgb, luminanceWeighting);
  gl_FragColor = vec4(mix(vec3(luminance), c.rgb, saturation), c.a);
}
)";
}  // namespace

PixSaturationFilter::PixSaturationFilter() : PixFilter(kSaturationFilterFragmentShader) {
  saturationUniform_ = uniformLocation(filterProgram_, "saturation");
  setSaturation(1.0f);
}

void PixSaturationFilter::setSaturation(float value) {
  saturation_ = value;
  setFloat(value, saturationUniform_, filterProgram_);
}

}  // namespace pix
