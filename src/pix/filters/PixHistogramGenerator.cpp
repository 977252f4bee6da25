/*
 * Draws the bar chart. The vertex shader pins every sample to the histogram's middle row (y 0.5)
 * and passes the fragment's height above the bottom, 1 - y. The fragment shader marks each channel
 * whose count reaches that height, then mixes away from the background by the number of marked
 * channels.
 */
#include "pix/filters/PixHistogramGenerator.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {

const char* const kHistogramGeneratorVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
varying vec2 textureCoordinate;
varying float height;
void main() {
  gl_Position = position;
  textureCoordinate = vec2(inputTextureCoordinate.x, 0.5);
  height = 1.0 - inputTextureCoordinate.y;
}
)";

const char* const kHistogramGeneratorFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp float height;
uniform sampler2D inputImageTexture;
uniform lowp vec4 backgroundColor;
void main() {
  lowp vec3 colorChannels = texture2D(inputImageTexture, textureCoordinate).rgb;
  lowp vec4 heightTest = vec4(step(height, colorChannels), 1.0);
  gl_FragColor = mix(backgroundColor, heightTest, heightTest.r + heightTest.g + heightTest.b);
}
)";

}  // namespace

PixHistogramGenerator::PixHistogramGenerator() : PixFilter(kHistogramGeneratorVertexShader, kHistogramGeneratorFragmentShader) {
  backgroundColorUniform_ = uniformLocation(filterProgram_, "backgroundColor");
  // The default background is transparent black. It shows wherever no channel reaches the
  // fragment's height, because the mix weight there is 0.
  setBackgroundColorRed(0.0f, 0.0f, 0.0f, 0.0f);
}

void PixHistogramGenerator::setBackgroundColorRed(float red, float green, float blue, float alpha) {
  setVec4({red, green, blue, alpha}, backgroundColorUniform_, filterProgram_);
}

}  // namespace pix
