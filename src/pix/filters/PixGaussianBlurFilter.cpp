/*
 * Builds the Gaussian blur's shaders at run time and switches between them. The static generators
 * produce a standard, a merged-pair or a texel-centre kernel through PixBlurShaderBuilder.
 * setBlurRadiusInPixels rounds the sigma, derives an even sampling radius and relinks both passes
 * through switchToVertexShader. Only after that does it add texel-centre shaders and, for large
 * sigmas, a half-resolution blur, because the switch clears both. At render time the filter takes
 * the half-resolution path when every condition holds, and otherwise runs the base two-pass render
 * blurPasses_ times.
 */
#include "pix/filters/PixGaussianBlurFilter.h"

#include <cmath>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/filters/PixBlurShaderBuilder.h"
#include "pix/filters/PixHalfResolutionBlur.h"

namespace pix {

std::string PixGaussianBlurFilter::vertexShaderForStandardBlurOfRadius(unsigned radius, float) {
  // A radius of 0 has no taps, so the plain vertex shader and the passthrough fragment shader copy
  // the input unblurred.
  if (radius == 0) return kPixVertexShaderString;
  return PixBlurShaderBuilder::standardVertexShader(radius);
}

std::string PixGaussianBlurFilter::fragmentShaderForStandardBlurOfRadius(unsigned radius, float sigma) {
  if (radius == 0) return kPixPassthroughFragmentShaderString;
  return PixBlurShaderBuilder::standardFragmentShader(radius, PixBlurShaderBuilder::gaussianWeights(radius, sigma));
}

std::string PixGaussianBlurFilter::vertexShaderForOptimizedBlurOfRadius(unsigned radius, float sigma) {
  if (radius == 0) return kPixVertexShaderString;
  return PixBlurShaderBuilder::optimizedVertexShader(PixBlurShaderBuilder::mergedGaussianKernel(radius, sigma));
}

std::string PixGaussianBlurFilter::fragmentShaderForOptimizedBlurOfRadius(unsigned radius, float sigma) {
  if (radius == 0) return kPixPassthroughFragmentShaderString;
  return PixBlurShaderBuilder::optimizedFragmentShader(PixBlurShaderBuilder::mergedGaussianKernel(radius, sigma),
                                                       PixBlurSampling::Colour);
}

// The texel-centre generators have no radius-0 branch; setBlurRadiusInPixels calls them only after
// returning early on a zero sampling radius.
std::string PixGaussianBlurFilter::vertexShaderForTexelCentreBlurOfRadius(unsigned radius, float sigma) {
  return PixBlurShaderBuilder::optimizedVertexShader(PixBlurShaderBuilder::texelGaussianKernel(radius, sigma));
}

std::string PixGaussianBlurFilter::fragmentShaderForTexelCentreBlurOfRadius(unsigned radius, float sigma) {
  return PixBlurShaderBuilder::optimizedFragmentShader(PixBlurShaderBuilder::texelGaussianKernel(radius, sigma),
                                                       PixBlurSampling::Colour);
}

// Example for sigma 2: sqrt(2π·4)/256 ≈ 0.0196 and ln ≈ −3.933, so sqrt(−8·−3.933) ≈ 5.61, which
// floors to 5 and rounds up to 6. At sigma 0 the term 0·ln(0) is NaN, and the guard maps that to
// radius 0.
unsigned PixGaussianBlurFilter::radiusForSigma(float sigma) {
  const double s = sigma;
  const double r = std::floor(std::sqrt(-2.0 * s * s * std::log(std::sqrt(2.0 * M_PI * s * s) / 256.0)));
  unsigned radius = std::isnan(r) ? 0u : static_cast<unsigned>(r);
  // An odd radius is raised to the next even one, for example 5 → 6.
  if (radius % 2) ++radius;
  return radius;
}

// blurRadiusInPixels_ starts at 2, so a later setBlurRadiusInPixels with any value that rounds to
// 2 returns early and keeps these radius-4, sigma-2 shaders.
PixGaussianBlurFilter::PixGaussianBlurFilter()
    : PixGaussianBlurFilter(vertexShaderForOptimizedBlurOfRadius(4, 2.0f),
                            fragmentShaderForOptimizedBlurOfRadius(4, 2.0f)) {
  setTexelCentreShaders(vertexShaderForTexelCentreBlurOfRadius(4, 2.0f),
                        fragmentShaderForTexelCentreBlurOfRadius(4, 2.0f));
}

// Subclasses that pass one pair get the same sources for both passes.
PixGaussianBlurFilter::PixGaussianBlurFilter(const std::string& vertexShader, const std::string& fragmentShader)
    : PixGaussianBlurFilter(vertexShader, fragmentShader, vertexShader, fragmentShader) {}

PixGaussianBlurFilter::PixGaussianBlurFilter(const std::string& firstVertexShader,
                                             const std::string& firstFragmentShader,
                                             const std::string& secondVertexShader,
                                             const std::string& secondFragmentShader)
    : PixTwoPassTextureSamplingFilter(firstVertexShader, firstFragmentShader, secondVertexShader,
                                      secondFragmentShader),
      vertexShader_(firstVertexShader),
      fragmentShader_(firstFragmentShader) {
  // Sets both the vertical and horizontal texel spacings to 1.
  setTexelSpacingMultiplier(1.0f);
  blurRadiusInPixels_ = 2.0f;
}

// The reset runs synchronously on the context queue, so the object and its GL programs are
// released there before the member itself is destroyed.
PixGaussianBlurFilter::~PixGaussianBlurFilter() {
  if (halfResolution_) dispatchSyncOnContextQueue([&] { halfResolution_.reset(); });
}

void PixGaussianBlurFilter::setBlurRadiusInPixels(float radius) {
  // Example: 2.4 rounds to 2 and returns early when 2 is current. 4.6 rounds to 5, which gives a
  // sampling radius of 12.
  const float sigma = std::round(radius);
  if (sigma == blurRadiusInPixels_) return;
  blurRadiusInPixels_ = sigma;
  const unsigned samplingRadius = radiusForSigma(sigma);
  // This must come first, because it clears the texel-centre shaders and halfResolution_; the
  // steps after it reinstall them.
  switchToVertexShader(vertexShaderForOptimizedBlurOfRadius(samplingRadius, sigma),
                       fragmentShaderForOptimizedBlurOfRadius(samplingRadius, sigma));
  // A zero radius leaves only the passthrough programs, with no texel-centre taps and no
  // half-resolution path.
  if (samplingRadius == 0) return;
  setTexelCentreShaders(vertexShaderForTexelCentreBlurOfRadius(samplingRadius, sigma),
                        fragmentShaderForTexelCentreBlurOfRadius(samplingRadius, sigma));
  if (sigma < PixHalfResolutionBlur::kMinimumSigma) return;
  // The fitted weights are computed on the calling thread. The lambda captures them by reference,
  // which holds because the dispatch waits for it to finish.
  const auto halfWeights =
      PixHalfResolutionBlur::fittedWeights(PixBlurShaderBuilder::gaussianWeights(samplingRadius, sigma));
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    const std::vector<std::string> attributes{"position", "inputTextureCoordinate"};
    // The three programs are: a reduce step, a blur that uses the fitted weights, and a
    // passthrough.
    halfResolution_ = std::make_unique<PixHalfResolutionBlur>(PixHalfResolutionBlur::Programs{
        linkedProgram(kPixVertexShaderString, PixHalfResolutionBlur::reduceFragmentShader(), attributes),
        linkedProgram(kPixVertexShaderString, PixHalfResolutionBlur::blurFragmentShader(halfWeights), attributes),
        linkedProgram(kPixVertexShaderString, kPixPassthroughFragmentShaderString, attributes)});
  });
}

void PixGaussianBlurFilter::setTexelSpacingMultiplier(float multiplier) {
  texelSpacingMultiplier_ = multiplier;
  setVerticalTexelSpacing(multiplier);
  setHorizontalTexelSpacing(multiplier);
}

void PixGaussianBlurFilter::switchToVertexShader(const std::string& vertexShader, const std::string& fragmentShader) {
  vertexShader_ = vertexShader;
  fragmentShader_ = fragmentShader;
  // Empty sources turn the texel-centre taps off until setBlurRadiusInPixels installs new ones.
  setTexelCentreShaders({}, {});
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    halfResolution_.reset();
    const std::vector<std::string> attributes{"position", "inputTextureCoordinate"};
    // Both passes are linked from the same pair, so every attribute and uniform location below is
    // read again from the new programs.
    filterProgram_ = linkedProgram(vertexShader, fragmentShader, attributes);
    secondFilterProgram_ = linkedProgram(vertexShader, fragmentShader, attributes);
    filterPositionAttribute_ = static_cast<GLint>(filterProgram_->attributeIndex("position"));
    filterTextureCoordinateAttribute_ = static_cast<GLint>(filterProgram_->attributeIndex("inputTextureCoordinate"));
    filterInputTextureUniform_ = filterProgram_->uniformIndex("inputImageTexture");
    secondFilterPositionAttribute_ = static_cast<GLint>(secondFilterProgram_->attributeIndex("position"));
    secondFilterTextureCoordinateAttribute_ =
        static_cast<GLint>(secondFilterProgram_->attributeIndex("inputTextureCoordinate"));
    secondFilterInputTextureUniform_ = secondFilterProgram_->uniformIndex("inputImageTexture");
    secondFilterInputTextureUniform2_ = secondFilterProgram_->uniformIndex("inputImageTexture2");
    // Uniform values recorded for the old program do not apply to the new one.
    uniformStateRestorationBlocks_.clear();
    secondProgramUniformStateRestorationBlocks_.clear();
    lookUpOffsetUniforms();
    PixContext::setActiveShaderProgram(filterProgram_);
    // The attribute arrays are enabled while each program is active in turn.
    glEnableVertexAttribArray(static_cast<GLuint>(filterPositionAttribute_));
    glEnableVertexAttribArray(static_cast<GLuint>(filterTextureCoordinateAttribute_));
    PixContext::setActiveShaderProgram(secondFilterProgram_);
    glEnableVertexAttribArray(static_cast<GLuint>(secondFilterPositionAttribute_));
    glEnableVertexAttribArray(static_cast<GLuint>(secondFilterTextureCoordinateAttribute_));
    // Gives the new programs the setup for the current framebuffer size.
    setupFilterForSize(sizeOfFBO());
    // Blocks until the GPU has finished, before the synchronous dispatch returns.
    glFinish();
  });
}

// Each condition below guards something the half-resolution path cannot do: more than one pass,
// monochrome input, spacing other than 1, rotation, or a draw that is not one-to-one. fits()
// checks the frame size.
void PixGaussianBlurFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                        GLuint sourceTexture) {
  // The half-size path reads the input whole, unturned and once.
  if (halfResolution_ && blurPasses_ <= 1 && !preventRendering_ && !currentlyReceivingMonochromeInput_ &&
      verticalTexelSpacing() == 1.0f && horizontalTexelSpacing() == 1.0f && inputRotation_ == PixRotationNone &&
      drawsOneToOne(vertices, textureCoordinates, true) && PixHalfResolutionBlur::fits(sizeOfFBO())) {
    setSecondFilterFBO();
    // The result goes to the second-pass framebuffer, which is the output the extra passes below
    // also read from.
    halfResolution_->render(sourceTexture, sizeOfFBO(), secondFilterFramebuffer_.get());
    // When memory conservation is requested, the first texture's delegate is told its texture is
    // no longer needed, and the flag is reset.
    if (shouldConserveMemoryForNextFrame_) {
      if (firstTextureDelegate_) firstTextureDelegate_->textureNoLongerNeededForTarget(this);
      shouldConserveMemoryForNextFrame_ = false;
    }
    return;
  }
  PixTwoPassTextureSamplingFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
  // A blurPasses_ of 0 or 1 renders once. For 3, the base render is followed by two more passes,
  // each reading the previous second-pass output with unrotated coordinates.
  for (unsigned pass = 1; pass < blurPasses_; ++pass) {
    PixTwoPassTextureSamplingFilter::renderToTextureWithVertices(vertices, coordinatesForRotation(PixRotationNone),
                                                                 secondFilterOutputTexture_.get());
  }
}

}  // namespace pix
