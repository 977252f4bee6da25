/*
 * Builds the glow's two-pass blur on the two-pass sampling filter. An empty constructor text falls
 * back to the shader defined here for that slot. The constructor looks up `blurSize` in both
 * programs and then sends it its first value. Both passes share one vertex shader, which places
 * five samples at -2 to +2 steps from the fragment.
 */
#include "camera/filters/VXFilterFastglow.h"

#include "pix/GLProgram.h"
#include "pix/PixContext.h"

namespace camera {

namespace {

// The first pass gets the height offset along x and the second the width
// offset along y: the pipeline sets the first pass's offsets as (1/height, 0)
// and the second's as (0, 1/width), so the first blurs down the columns.
const char* const kVertexShader = R"(
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
const lowp int GAUSSIAN_SAMPLES = 5;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
uniform highp float blurSize;
varying highp vec2 textureCoordinate;
varying highp vec2 blurCoordinates[GAUSSIAN_SAMPLES];
void main() {
  gl_Position = position;
  textureCoordinate = inputTextureCoordinate.xy;
  highp vec2 singleStepOffset = vec2(texelHeightOffset, texelWidthOffset) * blurSize;
  for (int i = 0; i < GAUSSIAN_SAMPLES; i++) {
    blurCoordinates[i] = inputTextureCoordinate.xy + float(i - 2) * singleStepOffset;
  }
}
)";

// The weights 0.1, 0.2, 0.4, 0.2 and 0.1 sum to 1, so a flat red of 0.6 gives an alpha of 0.6. The
// rgb is the centre sample unchanged, carried through for the second pass.
const char* const kFirstFragmentShader = R"(
uniform sampler2D inputImageTexture;
varying highp vec2 blurCoordinates[5];
void main() {
  lowp vec4 s0 = texture2D(inputImageTexture, blurCoordinates[0]);
  lowp vec4 s1 = texture2D(inputImageTexture, blurCoordinates[1]);
  lowp vec4 s2 = texture2D(inputImageTexture, blurCoordinates[2]);
  lowp vec4 s3 = texture2D(inputImageTexture, blurCoordinates[3]);
  lowp vec4 s4 = texture2D(inputImageTexture, blurCoordinates[4]);
  lowp float sum = 0.1 * s0.r + 0.2 * s1.r + 0.4 * s2.r + 0.2 * s3.r + 0.1 * s4.r;
  gl_FragColor = vec4(s2.rgb, sum);
}
)";

const char* const kSecondFragmentShader = R"(
uniform sampler2D inputImageTexture;
varying highp vec2 blurCoordinates[5];
void main() {
  lowp vec4 s0 = texture2D(inputImageTexture, blurCoordinates[0]);
  lowp vec4 s1 = texture2D(inputImageTexture, blurCoordinates[1]);
  lowp vec4 s2 = texture2D(inputImageTexture, blurCoordinates[2]);
  lowp vec4 s3 = texture2D(inputImageTexture, blurCoordinates[3]);
  lowp vec4 s4 = texture2D(inputImageTexture, blurCoordinates[4]);
  lowp float sum = 0.1 * s0.a + 0.2 * s1.a + 0.4 * s2.a + 0.2 * s3.a + 0.1 * s4.a;
  gl_FragColor = vec4(vec3(1.0) - sqrt((vec3(1.0) - s2.rgb) * (1.0 - sum)), 1.0);
}
)";


}  // namespace

// Each empty text picks this file's shader for its slot, so a caller can replace one pass and keep
// the others.
VXFilterFastglow::VXFilterFastglow(const std::string& firstVertexShader, const std::string& firstFragmentShader,
                                   const std::string& secondVertexShader, const std::string& secondFragmentShader)
    : PixTwoPassTextureSamplingFilter(firstVertexShader.empty() ? kVertexShader : firstVertexShader,
                                      firstFragmentShader.empty() ? kFirstFragmentShader : firstFragmentShader,
                                      secondVertexShader.empty() ? kVertexShader : secondVertexShader,
                                      secondFragmentShader.empty() ? kSecondFragmentShader : secondFragmentShader) {
  // Runs synchronously so both uniform indices are known before setBlurSize below queues its first
  // writes.
  pix::dispatchSyncOnContextQueue([&] {
    horizontalBlurSizeUniform_ = filterProgram_->uniformIndex("blurSize");
    verticalBlurSizeUniform_ = secondFilterProgram()->uniformIndex("blurSize");
  });
  // Sends 1.0 to both programs, which puts the samples -2 to +2 texel steps from the fragment.
  setBlurSize(1.0f);
}

void VXFilterFastglow::setBlurSize(float blurSize) {
  // Stored here so blurSize() returns the new value at once, before the queued uniform writes
  // land.
  blurSize_ = blurSize;
  setFloat(blurSize, horizontalBlurSizeUniform_, filterProgram_);
  setFloat(blurSize, verticalBlurSizeUniform_, secondFilterProgram());
}

}  // namespace camera
