/*
 * Compiles the tint shader, looks up its intensity and colour uniforms, and sets the defaults
 * through the setters so the object and the program agree. setColor stores the colour and then
 * uploads it through setColorRed. setColorRed called on its own only uploads.
 */
#include "pix/filters/PixMonochromeFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Overlays grey on the colour per channel: below 0.5 it multiplies, 2 * l * c, and above it
// screens. At l = 0.5 both branches give the colour itself, e.g. red 0.6 stays 0.6. Black stays
// black and white stays white.
const char* const kMonochromeFilterFragmentShader = R"(precision lowp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform float intensity;
uniform vec3 filterColor;
const mediump vec3 luminanceWeighting = vec3(0.2125, 0.7154, 0.0721);
void main() {
  lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  float luminance = dot(c.rgb, luminanceWeighting);
  lowp vec4 desat = vec4(vec3(luminance), 1.0);
  lowp vec4 outputColor = vec4(
      (desat.r < 0.5 ? (2.0 * desat.r * filterColor.r) : (1.0 - 2.0 * (1.0 - desat.r) * (1.0 - filterColor.r))),
      (desat.g < 0.5 ? (2.0 * desat.g * filterColor.g) : (1.0 - 2.0 * (1.0 - desat.g) * (1.0 - filterColor.g))),
      (desat.b < 0.5 ? (2.0 * desat.b * filterColor.b) : (1.0 - 2.0 * (1.0 - desat.b) * (1.0 - filterColor.b))),
      1.0);
  gl_FragColor = vec4(mix(c.rgb, outputColor.rgb, intensity), c.a);
}
)";
}  // namespace

PixMonochromeFilter::PixMonochromeFilter() : PixFilter(kMonochromeFilterFragmentShader) {
  intensityUniform_ = uniformLocation(filterProgram_, "intensity");
  filterColorUniform_ = uniformLocation(filterProgram_, "filterColor");
  setIntensity(1.0f);
  // Only the first three components reach the shader.
  setColor({0.6f, 0.45f, 0.3f, 1.0f});
}

void PixMonochromeFilter::setIntensity(float value) {
  intensity_ = value;
  setFloat(value, intensityUniform_, filterProgram_);
}

void PixMonochromeFilter::setColor(const PixVector4& color) {
  color_ = color;
  // The fourth component is stored but not uploaded.
  setColorRed(color.one, color.two, color.three);
}

void PixMonochromeFilter::setColorRed(float red, float green, float blue) {
  setVec3({red, green, blue}, filterColorUniform_, filterProgram_);
}

}  // namespace pix
