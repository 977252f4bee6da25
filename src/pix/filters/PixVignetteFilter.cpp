/*
 * Blends each pixel toward vignetteColor according to its distance from vignetteCenter in texture
 * coordinates. Pixels closer than vignetteStart are unchanged, pixels beyond vignetteEnd take the
 * full colour, and smoothstep blends between. Each setter stores its value and writes the matching
 * uniform, whose location the constructor looks up first.
 */
#include "pix/filters/PixVignetteFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// With the defaults 0.3 and 0.75, a pixel at distance 0.525 gets percent 0.5, and a corner at
// about 0.707 gets about 0.97. Distance is measured in texture units, so on a non-square frame the
// fade is an ellipse.
const char* const kVignetteFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 vignetteCenter;
uniform highp vec3 vignetteColor;
uniform highp float vignetteStart;
uniform highp float vignetteEnd;
void main() {
  highp vec4 colour = texture2D(inputImageTexture, textureCoordinate);
  highp float percent = smoothstep(vignetteStart, vignetteEnd, distance(textureCoordinate, vignetteCenter));
  gl_FragColor = vec4(mix(colour.rgb, vignetteColor, percent), colour.a);
}
)";
}  // namespace

PixVignetteFilter::PixVignetteFilter() : PixFilter(kVignetteFilterFragmentShader) {
  vignetteCenterUniform_ = uniformLocation(filterProgram_, "vignetteCenter");
  vignetteColorUniform_ = uniformLocation(filterProgram_, "vignetteColor");
  vignetteStartUniform_ = uniformLocation(filterProgram_, "vignetteStart");
  vignetteEndUniform_ = uniformLocation(filterProgram_, "vignetteEnd");
  setVignetteCenter({0.5f, 0.5f});
  setVignetteColor({0, 0, 0});
  setVignetteStart(0.3f);
  setVignetteEnd(0.75f);
}

void PixVignetteFilter::setVignetteCenter(PixPoint value) {
  vignetteCenter_ = value;
  setPoint(value, vignetteCenterUniform_, filterProgram_);
}

void PixVignetteFilter::setVignetteColor(const PixVector3& value) {
  vignetteColor_ = value;
  setVec3(value, vignetteColorUniform_, filterProgram_);
}

void PixVignetteFilter::setVignetteStart(float value) {
  vignetteStart_ = value;
  setFloat(value, vignetteStartUniform_, filterProgram_);
}

void PixVignetteFilter::setVignetteEnd(float value) {
  vignetteEnd_ = value;
  setFloat(value, vignetteEndUniform_, filterProgram_);
}

}  // namespace pix
