/*
 * Computes a jump-flooding Voronoi diagram in lastPass() + 1 renders: pass 0 reads the seed image,
 * each later pass reads the texture the pass before wrote, and every pass keeps, per pixel,
 * whichever of itself and eight neighbours names the nearest seed. currentPass_ tells setFilterFBO
 * which of the own and second_ framebuffers the base render binds, and second_ picks the matching
 * source and output textures from a pass number. numPasses_ comes from the framebuffer size in
 * createFilterFBOofSize.
 */
#include "pix/filters/PixJFAVoronoiFilter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pix/PixContext.h"
#include "pix/filters/PixUniformLookup.h"
#include "pix/filters/PixVoronoiSeeds.h"

namespace pix {

namespace {
// Eight neighbour coordinates sampleStep apart in texture units, diagonals included; top is -y.
const char* const kJFAVoronoiVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform float sampleStep;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 topLeftTextureCoordinate;
varying vec2 topRightTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying vec2 bottomLeftTextureCoordinate;
varying vec2 bottomRightTextureCoordinate;
void main() {
  gl_Position = position;
  vec2 widthStep = vec2(sampleStep, 0.0);
  vec2 heightStep = vec2(0.0, sampleStep);
  vec2 widthHeightStep = vec2(sampleStep);
  vec2 widthNegativeHeightStep = vec2(sampleStep, -sampleStep);
  textureCoordinate = inputTextureCoordinate.xy;
  leftTextureCoordinate = inputTextureCoordinate.xy - widthStep;
  rightTextureCoordinate = inputTextureCoordinate.xy + widthStep;
  topTextureCoordinate = inputTextureCoordinate.xy - heightStep;
  topLeftTextureCoordinate = inputTextureCoordinate.xy - widthHeightStep;
  topRightTextureCoordinate = inputTextureCoordinate.xy + widthNegativeHeightStep;
  bottomTextureCoordinate = inputTextureCoordinate.xy + heightStep;
  bottomLeftTextureCoordinate = inputTextureCoordinate.xy - widthNegativeHeightStep;
  bottomRightTextureCoordinate = inputTextureCoordinate.xy + widthHeightStep;
}
)";

// An unlabelled pixel counts as farther than any seed, so a lone seed in a
// corner still reaches the opposite corner.
const char* const kJFAVoronoiFragmentShader = R"(
const float unlabelled = 1.0e20;
vec4 best;
float bestDistance;

void consider(vec2 coordinate) {
  vec4 candidate = texture2D(inputImageTexture, coordinate);
  if (candidate.a < 0.5) return;
  vec2 offset = seedPosition(candidate) / size - textureCoordinate;
  float candidateDistance = dot(offset, offset);
  if (candidateDistance < bestDistance) {
    best = candidate;
    bestDistance = candidateDistance;
  }
}

void main() {
  best = texture2D(inputImageTexture, textureCoordinate);
  bestDistance = unlabelled;
  if (best.a > 0.5) {
    vec2 offset = seedPosition(best) / size - textureCoordinate;
    bestDistance = dot(offset, offset);
  }
  consider(topRightTextureCoordinate);
  consider(topTextureCoordinate);
  consider(topLeftTextureCoordinate);
  consider(bottomRightTextureCoordinate);
  consider(bottomTextureCoordinate);
  consider(bottomLeftTextureCoordinate);
  consider(leftTextureCoordinate);
  consider(rightTextureCoordinate);
  gl_FragColor = best;
}
)";

// Joins the varyings and uniforms, the shared seedPosition function and the jump-flooding body,
// which uses all three.
std::string jfaVoronoiFragmentShader() {
  return std::string(R"(precision highp float;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 topLeftTextureCoordinate;
varying vec2 topRightTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying vec2 bottomLeftTextureCoordinate;
varying vec2 bottomRightTextureCoordinate;
uniform sampler2D inputImageTexture;
uniform vec2 size;
)") + kPixVoronoiSeedPositionFunction +
         kJFAVoronoiFragmentShader;
}
}  // namespace

PixJFAVoronoiFilter::PixJFAVoronoiFilter() : PixFilter(kJFAVoronoiVertexShader, jfaVoronoiFragmentShader()) {
  sampleStepUniform_ = uniformLocation(filterProgram_, "sampleStep");
  sizeUniform_ = uniformLocation(filterProgram_, "size");
}

// second_ is replaced with an empty one while the image-processing context is current.
PixJFAVoronoiFilter::~PixJFAVoronoiFilter() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    second_ = PixSecondFramebuffer();
  });
}

void PixJFAVoronoiFilter::setSizeInPixels(PixSize size) {
  sizeInPixels_ = size;
  // sizeInPixels_ is stored first; drawPass uploads it at every pass whether or not this check
  // passed.
  if (!voronoiSizeIsValid(size, "Voronoi point texture must be a power of 2.  Texture size: %f, %f")) return;
  setSize(size, sizeUniform_, filterProgram_);
}

unsigned PixJFAVoronoiFilter::nextPowerOfTwo(PixSize size) {
  // The cast truncates: 600 x 400 gives side 600 and power 1024; a side of 0 or 1 gives 1. The
  // 2^31 cap stops the doubling before it overflows.
  const auto side = static_cast<unsigned>(std::fmax(size.width, size.height));
  unsigned power = 1;
  while (power < side && power < (1u << 31)) power <<= 1;
  return power;
}

void PixJFAVoronoiFilter::drawPass(unsigned pass, float sampleStep, const GLfloat* vertices,
                                   const GLfloat* textureCoordinates, GLuint sourceTexture) {
  // currentPass_ must be set before the base render, which calls setFilterFBO to bind this pass's
  // framebuffer.
  currentPass_ = pass;
  setFloat(sampleStep, sampleStepUniform_, filterProgram_);
  setSize(sizeInPixels_, sizeUniform_, filterProgram_);
  PixFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
}

void PixJFAVoronoiFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                      GLuint sourceTexture) {
  if (preventRendering_) return;
  // Pass 0 reads the seed image through the caller's coordinates; later passes read already
  // oriented output, hence PixRotationNone below.
  drawPass(0, 0.5f, vertices, textureCoordinates, sourceTexture);
  // Pass p reads pass p - 1 at a step of 1 / 2^p, one texel at pass
  // numPasses for a square power-of-two size. The final pass looks one texel
  // away again: a step below one texel would read between labels, and the
  // second look mends most of the pixels the halving steps got wrong.
  const GLfloat* plain = coordinatesForRotation(PixRotationNone);
  for (unsigned pass = 1; pass <= lastPass(); ++pass) {
    // The source is the texture pass - 1 wrote, chosen by second_ from its number.
    const GLuint previous = second_.textureOfPass(pass - 1, outputTexture_.get());
    // For 512 x 512, numPasses_ is 9: steps run 0.5, 0.5, 0.25 and so on to 1/512 at pass 9, then
    // 1/512 again at pass 10, eleven renders in all.
    drawPass(pass, std::ldexp(1.0f, -static_cast<int>(std::min(pass, numPasses_))), vertices, plain, previous);
  }
  // Reset so a setFilterFBO call outside rendering makes pass 0's choice.
  currentPass_ = 0;
}

GLuint PixJFAVoronoiFilter::textureForOutput() {
  // Targets read the last pass's texture, which need not be outputTexture_.
  return second_.textureOfPass(lastPass(), outputTexture_.get());
}

void PixJFAVoronoiFilter::createFilterFBOofSize(PixSize size) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    prepareForImageCapture();
    // For 600 x 400: nextPowerOfTwo is 1024, log2 is 10, so numPasses_ is 10 and lastPass() is 11.
    // Set before the framebuffers so the pass count matches this size.
    numPasses_ = static_cast<unsigned>(std::lround(std::log2(static_cast<double>(nextPowerOfTwo(size)))));
    PixFilter::createFilterFBOofSize(size);
    // second_ is made at the same size and texture options, then targets learn of the new output
    // texture.
    second_.create(size, outputTextureOptions_);
    notifyTargetsAboutNewOutputTexture();
  });
}

void PixJFAVoronoiFilter::destroyFilterFBO() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    PixFilter::destroyFilterFBO();
    // Both framebuffers go together, on the context queue.
    second_.destroyFramebuffer();
  });
}

void PixJFAVoronoiFilter::deleteOutputTexture() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    PixFilter::deleteOutputTexture();
    second_.deleteTexture();
  });
}

void PixJFAVoronoiFilter::recreateFilterFBO() {
  // Both framebuffers are made again at the next frame's size.
  destroyFilterFBO();
  deleteOutputTexture();
}

void PixJFAVoronoiFilter::setFilterFBO() {
  PixFilter::setFilterFBO();
  // Binding second_ after the own framebuffer leaves it bound for the passes drawsPass selects.
  if (PixSecondFramebuffer::drawsPass(currentPass_)) setSecondFilterFBO();
}

void PixJFAVoronoiFilter::setSecondFilterFBO() { second_.bind(sizeOfFBO(), outputTextureOptions_); }

void PixJFAVoronoiFilter::setOutputFBO() {
  PixFilter::setFilterFBO();
  // The same choice made for lastPass() instead of the current pass, so it binds the framebuffer
  // the last pass wrote.
  if (PixSecondFramebuffer::drawsPass(lastPass())) setSecondFilterFBO();
}

}  // namespace pix
