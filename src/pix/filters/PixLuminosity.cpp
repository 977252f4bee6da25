/*
 * Reuses the average colour's reduction chain. Stage 0 runs a shader that reduces each four
 * samples to their mean luminance, written as grey. Later stages run a red-only average, and
 * programForStage chooses between the two programs. When a frame finishes, the completion block
 * sums the last stage and hands the frame's luminosity to the callback.
 */
#include "pix/filters/PixLuminosity.h"

#include "pix/PixContext.h"

namespace pix {

namespace {

// Writes grey with alpha 1, so every later stage can read the luminance from red alone.
const char* const kLuminosityLuminanceFragmentShader = R"(precision highp float;
uniform sampler2D inputImageTexture;
varying highp vec2 upperLeftInputTextureCoordinate;
varying highp vec2 upperRightInputTextureCoordinate;
varying highp vec2 lowerLeftInputTextureCoordinate;
varying highp vec2 lowerRightInputTextureCoordinate;
const highp vec3 W = vec3(0.2125, 0.7154, 0.0721);
void main() {
  highp float upperLeftLuminance = dot(texture2D(inputImageTexture, upperLeftInputTextureCoordinate).rgb, W);
  highp float upperRightLuminance = dot(texture2D(inputImageTexture, upperRightInputTextureCoordinate).rgb, W);
  highp float lowerLeftLuminance = dot(texture2D(inputImageTexture, lowerLeftInputTextureCoordinate).rgb, W);
  highp float lowerRightLuminance = dot(texture2D(inputImageTexture, lowerRightInputTextureCoordinate).rgb, W);
  highp float luminosity = 0.25 * (upperLeftLuminance + upperRightLuminance + lowerLeftLuminance + lowerRightLuminance);
  gl_FragColor = vec4(luminosity, luminosity, luminosity, 1.0);
}
)";

// Only red is read, since stage 0 has already put the luminance into all three channels.
const char* const kRedAveragingFragmentShader = R"(precision highp float;
uniform sampler2D inputImageTexture;
varying highp vec2 upperLeftInputTextureCoordinate;
varying highp vec2 upperRightInputTextureCoordinate;
varying highp vec2 lowerLeftInputTextureCoordinate;
varying highp vec2 lowerRightInputTextureCoordinate;
void main() {
  highp float upperLeftLuminance = texture2D(inputImageTexture, upperLeftInputTextureCoordinate).r;
  highp float upperRightLuminance = texture2D(inputImageTexture, upperRightInputTextureCoordinate).r;
  highp float lowerLeftLuminance = texture2D(inputImageTexture, lowerLeftInputTextureCoordinate).r;
  highp float lowerRightLuminance = texture2D(inputImageTexture, lowerRightInputTextureCoordinate).r;
  highp float luminosity = 0.25 * (upperLeftLuminance + upperRightLuminance + lowerLeftLuminance + lowerRightLuminance);
  gl_FragColor = vec4(luminosity, luminosity, luminosity, 1.0);
}
)";

}  // namespace

PixLuminosity::PixLuminosity() : PixAverageColor(kLuminosityLuminanceFragmentShader) {
  // Linked synchronously on the context queue with the processing context current, so the second
  // program exists before the constructor returns.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    secondFilterProgram_ =
        linkedProgram(kReductionVertexShader, kRedAveragingFragmentShader, {"position", "inputTextureCoordinate"});
  });
  setFrameProcessingCompletionBlock(
      [this](PixOutput*, const plat::MediaTime& time) { extractLuminosityAtFrameTime(time); });
}

const std::shared_ptr<GLProgram>& PixLuminosity::programForStage(size_t index) const {
  // Stage 0 uses the luminance program built by the base; every other stage uses the red average.
  return index == 0 ? filterProgram_ : secondFilterProgram_;
}

void PixLuminosity::extractLuminosityAtFrameTime(const plat::MediaTime& time) {
  uint64_t sums[4], count = 0;
  // When the last stage cannot be summed, nothing is reported for this frame.
  if (!sumLastStage(sums, count)) return;
  if (luminosityProcessingFinishedBlock_)
    luminosityProcessingFinishedBlock_(static_cast<float>(sums[0]) / static_cast<float>(count) / 255.0f, time);
}

}  // namespace pix
