/*
 * Produces a single-colour image. The shader ignores the input's rgb and writes the stored colour,
 * taking alpha from the input only when useExistingAlpha is on. Once an input size is known,
 * forcing a processing size renders a frame at once, and a newly added target receives the size
 * and a frame at once.
 */
#include "pix/filters/PixSolidColorGenerator.h"

#include "pix/PixContext.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// max(a, 1 - flag): with the flag at 0 the alpha is 1, and with the flag at 1 it is the input's
// alpha.
const char* const kSolidColorGeneratorFragmentShader = R"(precision highp float;
varying vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform vec4 color;
uniform float useExistingAlpha;
void main() {
  vec4 textureColor = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = vec4(color.rgb, max(textureColor.a, 1.0 - useExistingAlpha));
}
)";
}  // namespace

PixSolidColorGenerator::PixSolidColorGenerator() : PixFilter(kSolidColorGeneratorFragmentShader) {
  colorUniform_ = uniformLocation(filterProgram_, "color");
  useExistingAlphaUniform_ = uniformLocation(filterProgram_, "useExistingAlpha");
  setColor({0.0f, 0.0f, 0.5f, 1.0f});
  setUseExistingAlpha(false);
}

// setColor also lands here, so the stored vector and the vec4 uniform are written together.
void PixSolidColorGenerator::setColorRed(float red, float green, float blue, float alpha) {
  color_ = {red, green, blue, alpha};
  setVec4(color_, colorUniform_, filterProgram_);
}

void PixSolidColorGenerator::setColor(const PixVector4& color) {
  setColorRed(color.one, color.two, color.three, color.four);
}

void PixSolidColorGenerator::setUseExistingAlpha(bool value) {
  useExistingAlpha_ = value;
  // The bool becomes 1.0 or 0.0, the form the shader's max expression expects.
  setFloat(value ? 1.0f : 0.0f, useExistingAlphaUniform_, filterProgram_);
}

void PixSolidColorGenerator::forceProcessingAtSize(PixSize size) {
  PixFilter::forceProcessingAtSize(size);
  // With no input size yet there is no frame to render, so nothing is sent.
  if (inputTextureSize_.isZero()) return;
  // The frame is announced with an indefinite time, synchronously on the context queue.
  dispatchSyncOnContextQueue([&] { newFrameReadyAtTime(plat::MediaTime::indefinite(), 0); });
}

void PixSolidColorGenerator::addTarget(const std::shared_ptr<PixInput>& target, int textureLocation) {
  PixFilter::addTarget(target, textureLocation);
  // The same size check as in forceProcessingAtSize applies. Before a size is known, the target is
  // only registered.
  if (inputTextureSize_.isZero()) return;
  dispatchSyncOnContextQueue([&] {
    // Only the new target is sent a size and a frame, at the texture location it was added with.
    target->setInputSize(outputFrameSize(), textureLocation);
    target->newFrameReadyAtTime(plat::MediaTime::indefinite(), textureLocation);
  });
}

}  // namespace pix
