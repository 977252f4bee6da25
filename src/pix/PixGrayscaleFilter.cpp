/*
 * Converts its input to luminance with a fixed fragment shader, but passes frames straight through
 * once it is told its input is already monochrome. In pass-through mode the draw is skipped, the
 * source texture becomes the output texture, and targets receive the input's own size and
 * rotation. The flag currentlyReceivingMonochromeInput_, set by whoever feeds this filter, picks
 * the path in each override.
 */
#include "pix/PixGrayscaleFilter.h"

namespace pix {

namespace {
const char* const kGrayscaleFragmentShader =
    "precision highp float; varying vec2 textureCoordinate; uniform sampler2D inputImageTexture; const highp vec3 W "
    "= vec3(0.2125, 0.7154, 0.0721); void main() { lowp vec4 textureColor = texture2D(inputImageTexture, "
    "textureCoordinate); float luminance = dot(textureColor.rgb, W); gl_FragColor = vec4(vec3(luminance), "
    "textureColor.a); }";
}  // namespace

PixGrayscaleFilter::PixGrayscaleFilter() : PixFilter(kGrayscaleFragmentShader) { samplesInputAtTexelCentres_ = true; }

void PixGrayscaleFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                     GLuint sourceTexture) {
  // In pass-through mode nothing is drawn, so outputTexture_ receives nothing for this frame.
  if (currentlyReceivingMonochromeInput_) return;
  PixFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
}

void PixGrayscaleFilter::setInputTexture(GLuint texture, int textureIndex) {
  PixFilter::setInputTexture(texture, textureIndex);
  // In pass-through mode each new input texture is already this filter's output, so targets are
  // told at once instead of after a render.
  if (currentlyReceivingMonochromeInput_) notifyTargetsAboutNewOutputTexture();
}

GLuint PixGrayscaleFilter::textureForOutput() {
  return currentlyReceivingMonochromeInput_ ? filterSourceTexture_ : outputTexture_.get();
}

// The non-monochrome path leaves all notification to the base class.
void PixGrayscaleFilter::informTargetsAboutNewFrameAtTime(const plat::MediaTime& frameTime) {
  if (!currentlyReceivingMonochromeInput_) {
    PixFilter::informTargetsAboutNewFrameAtTime(frameTime);
    return;
  }
  // The completion block runs and input textures are released before any target hears of the
  // frame.
  if (frameProcessingCompletionBlock_) frameProcessingCompletionBlock_(this, frameTime);
  releaseInputTexturesIfNeeded();
  PixSize size = outputFrameSize();
  // A quarter turn swaps the dimensions, so 640x480 is sent as 480x640. Targets also get the
  // input's rotation, because no render has applied it.
  if (isQuarterTurn(inputRotation_)) size = {size.height, size.width};
  // Copies guard the loop against a target that edits this filter's target list while it is being
  // notified.
  auto targets = targets_;
  auto indices = targetTextureIndices_;
  for (size_t i = 0; i < targets.size(); ++i) {
    PixInput* target = targets[i].get();
    if (target == targetToIgnoreForUpdates_) continue;
    target->setInputRotation(inputRotation_, indices[i]);
    target->setInputSize(size, indices[i]);
    target->newFrameReadyAtTime(frameTime, indices[i]);
  }
}

}  // namespace pix
