/*
 * Runs every relaxation pass inside one render call by re-entering the base render with the
 * previous pass's texture, while currentPass_ steers setFilterFBO. Creating, destroying and
 * deleting act on the base's objects and the second framebuffer's alike, on the context queue with
 * the image processing context current. Targets are told again whenever the last pass's texture
 * may have changed.
 */
#include "pix/filters/PixPoissonBlendFilter.h"

#include "pix/PixContext.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Example: where the second input's alpha is 0 the pixel stays the first input's; alpha 1 with mix
// 0.5 gives halfway to the guided value. Alpha is the first input's in every case.
const char* const kPoissonBlendFilterFragmentShader = R"(precision highp float;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying vec2 textureCoordinate2;
varying vec2 leftTextureCoordinate2;
varying vec2 rightTextureCoordinate2;
varying vec2 topTextureCoordinate2;
varying vec2 bottomTextureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform float mixturePercent;
void main() {
  vec4 centre = texture2D(inputImageTexture, textureCoordinate);
  vec3 neighbours = texture2D(inputImageTexture, leftTextureCoordinate).rgb +
                    texture2D(inputImageTexture, rightTextureCoordinate).rgb +
                    texture2D(inputImageTexture, topTextureCoordinate).rgb +
                    texture2D(inputImageTexture, bottomTextureCoordinate).rgb;
  vec4 centre2 = texture2D(inputImageTexture2, textureCoordinate2);
  vec3 neighbours2 = texture2D(inputImageTexture2, leftTextureCoordinate2).rgb +
                     texture2D(inputImageTexture2, rightTextureCoordinate2).rgb +
                     texture2D(inputImageTexture2, topTextureCoordinate2).rgb +
                     texture2D(inputImageTexture2, bottomTextureCoordinate2).rgb;
  vec3 guided = neighbours * 0.25 + (centre2.rgb - neighbours2 * 0.25);
  gl_FragColor = vec4(mix(centre.rgb, guided, centre2.a * mixturePercent), centre.a);
}
)";
}  // namespace

PixPoissonBlendFilter::PixPoissonBlendFilter()
    : PixTwoInputCrossTextureSamplingFilter(kPoissonBlendFilterFragmentShader) {
  mixUniform_ = uniformLocation(filterProgram_, "mixturePercent");
  setMix(0.5f);
}

PixPoissonBlendFilter::~PixPoissonBlendFilter() {
  // Runs on the context queue with the image processing context current, so the second
  // framebuffer's GL objects go in that context.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    second_ = PixSecondFramebuffer();
  });
}

void PixPoissonBlendFilter::setMix(float value) {
  mix_ = value;
  setFloat(value, mixUniform_, filterProgram_);
}

void PixPoissonBlendFilter::setNumIterations(unsigned value) {
  numIterations_ = value;
  // Parity of the last pass picks the output texture: 10 passes end on pass 9 in the second
  // buffer, 3 end on pass 2 in the own one.
  dispatchAsyncOnContextQueue([this] { notifyTargetsAboutNewOutputTexture(); });
}

void PixPoissonBlendFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                        GLuint sourceTexture) {
  if (preventRendering_) return;
  // currentPass_ tells setFilterFBO which framebuffer each pass draws into.
  currentPass_ = 0;
  PixTwoInputCrossTextureSamplingFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
  // Each further pass reads the one before it, unturned; the second input
  // keeps its own rotation.
  const GLfloat* plain = coordinatesForRotation(PixRotationNone);
  // With numIterations 0 or 1 this loop does nothing, so only pass 0 is drawn.
  for (unsigned pass = 1; pass < numIterations_; ++pass) {
    const GLuint previous = second_.textureOfPass(pass - 1, outputTexture_.get());
    currentPass_ = pass;
    PixTwoInputCrossTextureSamplingFilter::renderToTextureWithVertices(vertices, plain, previous);
  }
  // Reset so that setFilterFBO outside this loop binds the own framebuffer.
  currentPass_ = 0;
}

GLuint PixPoissonBlendFilter::textureForOutput() { return second_.textureOfPass(lastPass(), outputTexture_.get()); }

void PixPoissonBlendFilter::createFilterFBOofSize(PixSize size) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // The base framebuffer is kept when present; the second framebuffer is made afresh on each
    // call, its texture kept and given storage at the new size.
    if (!filterFramebuffer_) PixTwoInputCrossTextureSamplingFilter::createFilterFBOofSize(size);
    second_.create(size, outputTextureOptions_);
    // The output texture may be the second's, so targets hear of it after resizing.
    notifyTargetsAboutNewOutputTexture();
  });
}

void PixPoissonBlendFilter::destroyFilterFBO() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    PixTwoInputCrossTextureSamplingFilter::destroyFilterFBO();
    second_.destroyFramebuffer();
  });
}

void PixPoissonBlendFilter::deleteOutputTexture() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    PixTwoInputCrossTextureSamplingFilter::deleteOutputTexture();
    second_.deleteTexture();
  });
}

void PixPoissonBlendFilter::recreateFilterFBO() {
  // Both framebuffers are made again at the next frame's size.
  destroyFilterFBO();
  // Deleting the textures too lets new texture options take effect, since create sets filtering
  // and wrapping only on a texture it makes.
  deleteOutputTexture();
}

void PixPoissonBlendFilter::setFilterFBO() {
  PixTwoInputCrossTextureSamplingFilter::setFilterFBO();
  // Binding the second framebuffer after the base's makes it win on odd passes.
  if (PixSecondFramebuffer::drawsPass(currentPass_)) setSecondFilterFBO();
}

void PixPoissonBlendFilter::setSecondFilterFBO() { second_.bind(sizeOfFBO(), outputTextureOptions_); }

void PixPoissonBlendFilter::setOutputFBO() {
  PixTwoInputCrossTextureSamplingFilter::setFilterFBO();
  if (PixSecondFramebuffer::drawsPass(lastPass())) setSecondFilterFBO();
}

}  // namespace pix
