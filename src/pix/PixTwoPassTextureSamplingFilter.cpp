/*
 * Runs a separable neighbourhood filter in two passes: the inherited first program steps
 * vertically through the input and the second steps horizontally through the first pass's result,
 * with offsets in normalised coordinates derived from texel spacings and the frame size. Changing
 * a spacing recomputes the sampling flags and offsets, and setUniformsForProgramAtIndex sends the
 * offsets before each pass. Rendering takes one of three paths: a single 3 x 3 pass with the
 * square program, the texel-centre program lent to the inherited two-pass render, or the inherited
 * render with the filter's own programs.
 */
#include "pix/PixTwoPassTextureSamplingFilter.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "pix/GLProgram.h"
#include "pix/Pix3x3TextureSamplingFilter.h"
#include "pix/PixContext.h"
#include "platform/gl/QuadDraw.h"
#include "platform/gl/ScopedNearestSampling.h"

namespace pix {

PixTwoPassTextureSamplingFilter::PixTwoPassTextureSamplingFilter(const std::string& firstVertexShader,
                                                                 const std::string& firstFragmentShader,
                                                                 const std::string& secondVertexShader,
                                                                 const std::string& secondFragmentShader)
    : PixTwoPassFilter(firstVertexShader, firstFragmentShader, secondVertexShader, secondFragmentShader) {
  // Both spacings start at one texel; each setter recomputes the sampling flags and the offsets
  // for the current sizeOfFBO().
  lookUpOffsetUniforms();
  setVerticalTexelSpacing(1.0f);
  setHorizontalTexelSpacing(1.0f);
}

void PixTwoPassTextureSamplingFilter::lookUpOffsetUniforms() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // The first program is the vertical pass and the second the horizontal; both are looked up for
    // texelWidthOffset and texelHeightOffset.
    verticalPassTexelWidthOffsetUniform_ = filterProgram_->uniformIndex("texelWidthOffset");
    verticalPassTexelHeightOffsetUniform_ = filterProgram_->uniformIndex("texelHeightOffset");
    horizontalPassTexelWidthOffsetUniform_ = secondFilterProgram_->uniformIndex("texelWidthOffset");
    horizontalPassTexelHeightOffsetUniform_ = secondFilterProgram_->uniformIndex("texelHeightOffset");
  });
}

void PixTwoPassTextureSamplingFilter::setUniformsForProgramAtIndex(unsigned programIndex) {
  // Recorded blocks run first, so the offsets written after them override any recorded value for
  // the same uniforms.
  PixTwoPassFilter::setUniformsForProgramAtIndex(programIndex);
  if (programIndex == 0) {
    glUniform1f(verticalPassTexelWidthOffsetUniform_, verticalPassTexelWidthOffset_);
    glUniform1f(verticalPassTexelHeightOffsetUniform_, verticalPassTexelHeightOffset_);
  } else {
    glUniform1f(horizontalPassTexelWidthOffsetUniform_, horizontalPassTexelWidthOffset_);
    glUniform1f(horizontalPassTexelHeightOffsetUniform_, horizontalPassTexelHeightOffset_);
  }
}

void PixTwoPassTextureSamplingFilter::setupFilterForSize(PixSize size) {
  dispatchSyncOnContextQueue([&] {
    // The vertical pass reads the input, whose axes a quarter turn swaps against the output's, so
    // its step then goes to the width offset. Spacing 1 on a 640 x 480 frame gives 1/480 as the
    // height offset, or as the width offset under a quarter turn, where the input is 480 texels
    // wide.
    if (isQuarterTurn(inputRotation_)) {
      verticalPassTexelWidthOffset_ = verticalTexelSpacing_ / size.height;
      verticalPassTexelHeightOffset_ = 0.0f;
    } else {
      verticalPassTexelWidthOffset_ = 0.0f;
      verticalPassTexelHeightOffset_ = verticalTexelSpacing_ / size.height;
    }
    // The horizontal pass reads the unrotated first-pass result, so its step is always along the
    // width: 1/640 for spacing 1 at width 640.
    horizontalPassTexelWidthOffset_ = horizontalTexelSpacing_ / size.width;
    horizontalPassTexelHeightOffset_ = 0.0f;
  });
}

void PixTwoPassTextureSamplingFilter::setSamplesAtWholeSteps(bool value) {
  samplesAtWholeSteps_ = value;
  updateTexelCentreSampling();
}

void PixTwoPassTextureSamplingFilter::updateTexelCentreSampling() {
  // Both flags hold only when a subclass asked for it and both spacings are whole: spacings 2 and
  // 1 qualify, 1.5 does not, because a fractional step lands between texels.
  const bool whole = samplesAtWholeSteps_ && std::floor(verticalTexelSpacing_) == verticalTexelSpacing_ &&
                     std::floor(horizontalTexelSpacing_) == horizontalTexelSpacing_;
  samplesInputAtTexelCentres_ = whole;
  secondPassSamplesTexelCentres_ = whole;
}

void PixTwoPassTextureSamplingFilter::setVerticalTexelSpacing(float spacing) {
  verticalTexelSpacing_ = spacing;
  updateTexelCentreSampling();
  setupFilterForSize(sizeOfFBO());
}

void PixTwoPassTextureSamplingFilter::setHorizontalTexelSpacing(float spacing) {
  horizontalTexelSpacing_ = spacing;
  updateTexelCentreSampling();
  setupFilterForSize(sizeOfFBO());
}

void PixTwoPassTextureSamplingFilter::setSquareShader(const std::string& fragmentShader) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // The square program uses the nearby-texel vertex shader, which derives the neighbourhood
    // coordinates from texelWidth and texelHeight.
    squareProgram_ =
        linkedProgram(kPixNearbyTexelSamplingVertexShaderString, fragmentShader, {"position", "inputTextureCoordinate"});
    squarePositionAttribute_ = static_cast<GLint>(squareProgram_->attributeIndex("position"));
    squareTextureCoordinateAttribute_ = static_cast<GLint>(squareProgram_->attributeIndex("inputTextureCoordinate"));
    squareInputTextureUniform_ = squareProgram_->uniformIndex("inputImageTexture");
    squareTexelWidthUniform_ = squareProgram_->uniformIndex("texelWidth");
    squareTexelHeightUniform_ = squareProgram_->uniformIndex("texelHeight");
    PixContext::setActiveShaderProgram(squareProgram_);
    glEnableVertexAttribArray(static_cast<GLuint>(squarePositionAttribute_));
    glEnableVertexAttribArray(static_cast<GLuint>(squareTextureCoordinateAttribute_));
  });
}

void PixTwoPassTextureSamplingFilter::setTexelCentreShaders(const std::string& vertexShader,
                                                            const std::string& fragmentShader) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    TexelCentrePass pass;
    // With either source empty, the default pass with no program replaces the stored one, which
    // turns the texel-centre path off.
    if (!vertexShader.empty() && !fragmentShader.empty()) {
      pass.program = linkedProgram(vertexShader, fragmentShader, {"position", "inputTextureCoordinate"});
      pass.position = static_cast<GLint>(pass.program->attributeIndex("position"));
      pass.coordinate = static_cast<GLint>(pass.program->attributeIndex("inputTextureCoordinate"));
      pass.input = pass.program->uniformIndex("inputImageTexture");
      pass.widthOffset = pass.program->uniformIndex("texelWidthOffset");
      pass.heightOffset = pass.program->uniformIndex("texelHeightOffset");
    }
    texelCentrePass_ = std::move(pass);
  });
}

// Prevented rendering and monochrome input are left to the inherited render, which handles both
// cases itself.
bool PixTwoPassTextureSamplingFilter::drawsTexelCentrePasses(const GLfloat* vertices,
                                                             const GLfloat* textureCoordinates) {
  // Merged pairs are one texel's pair only at a spacing of one texel;
  // recorded values belong to the uniforms of the filter's own programs.
  return texelCentrePass_.program && !preventRendering_ && !currentlyReceivingMonochromeInput_ &&
         verticalTexelSpacing_ == 1.0f && horizontalTexelSpacing_ == 1.0f && uniformStateRestorationBlocks_.empty() &&
         secondProgramUniformStateRestorationBlocks_.empty() && drawsOneToOne(vertices, textureCoordinates, true);
}

void PixTwoPassTextureSamplingFilter::renderTexelCentrePasses(const GLfloat* vertices,
                                                              const GLfloat* textureCoordinates,
                                                              GLuint sourceTexture) {
  // The inherited two-pass render draws with the programs, locations and
  // sampling flags in these fields: lend it the texel-centre program for
  // both passes, then put the filter's own back.
  const TexelCentrePass& pass = texelCentrePass_;
  // Values to lend: the same program for both passes, and its locations in the order of the fields
  // array below, that is first pass, second pass, then vertical and horizontal offsets.
  std::shared_ptr<GLProgram> programs[2] = {pass.program, pass.program};
  GLint locations[] = {pass.position, pass.coordinate,  pass.input,       pass.position,    pass.coordinate,
                       pass.input,    pass.widthOffset, pass.heightOffset, pass.widthOffset, pass.heightOffset};
  bool centres[2] = {true, true};
  // Swapping each field with its local copy is its own inverse: the first call installs the
  // texel-centre values and parks the filter's own in the locals, and the second call puts them
  // back.
  auto exchange = [&] {
    std::swap(filterProgram_, programs[0]);
    std::swap(secondFilterProgram_, programs[1]);
    GLint* fields[] = {&filterPositionAttribute_,
                       &filterTextureCoordinateAttribute_,
                       &filterInputTextureUniform_,
                       &secondFilterPositionAttribute_,
                       &secondFilterTextureCoordinateAttribute_,
                       &secondFilterInputTextureUniform_,
                       &verticalPassTexelWidthOffsetUniform_,
                       &verticalPassTexelHeightOffsetUniform_,
                       &horizontalPassTexelWidthOffsetUniform_,
                       &horizontalPassTexelHeightOffsetUniform_};
    // The offset uniform locations are swapped too, because the inherited render calls
    // setUniformsForProgramAtIndex, which this class overrides to write the offsets at those
    // locations.
    for (size_t i = 0; i < std::size(fields); ++i) std::swap(*fields[i], locations[i]);
    // Both flags are set true so the inherited render may sample with nearest filtering in both
    // passes.
    std::swap(samplesInputAtTexelCentres_, centres[0]);
    std::swap(secondPassSamplesTexelCentres_, centres[1]);
  };
  exchange();
  PixTwoPassFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
  exchange();
}

void PixTwoPassTextureSamplingFilter::renderToTextureWithVertices(const GLfloat* vertices,
                                                                  const GLfloat* textureCoordinates,
                                                                  GLuint sourceTexture) {
  // samplesInputAtTexelCentres_ holds while both spacings are whole texels.
  if (!squareProgram_ || preventRendering_ || currentlyReceivingMonochromeInput_ ||
      !drawsOneToOne(vertices, textureCoordinates)) {
    // Any failed condition for the single 3 x 3 pass falls back here: the texel-centre passes when
    // eligible, otherwise the plain two-pass render.
    if (drawsTexelCentrePasses(vertices, textureCoordinates)) {
      renderTexelCentrePasses(vertices, textureCoordinates, sourceTexture);
      return;
    }
    PixTwoPassFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
    return;
  }
  PixContext::setActiveShaderProgram(squareProgram_);
  // The single pass writes straight into the second framebuffer, which holds the output; the
  // first-pass framebuffer is not drawn.
  setSecondFilterFBO();
  // The offsets are in the input texture, whose axes a quarter turn swaps
  // against the output's.
  const PixSize size = sizeOfFBO();
  const bool swap = isQuarterTurn(inputRotation_);
  // With a 640 x 480 output, horizontal spacing 1 and vertical spacing 2, no rotation gives
  // texelWidth 1/640 and texelHeight 2/480; a quarter turn gives texelWidth 2/480 and texelHeight
  // 1/640.
  glUniform1f(squareTexelWidthUniform_, swap ? verticalTexelSpacing_ / size.height : horizontalTexelSpacing_ / size.width);
  glUniform1f(squareTexelHeightUniform_, swap ? horizontalTexelSpacing_ / size.width : verticalTexelSpacing_ / size.height);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, sourceTexture);
  // Nearest sampling is asked for unconditionally, because this path is taken only for 1:1 draws.
  plat::ScopedNearestSampling nearest(sourceTexture, true);
  glUniform1i(squareInputTextureUniform_, 2);
  plat::drawQuad(squarePositionAttribute_, vertices, squareTextureCoordinateAttribute_, textureCoordinates);
  // Only the delegate is told; this path released no intermediate framebuffer.
  if (shouldConserveMemoryForNextFrame_) {
    if (firstTextureDelegate_) firstTextureDelegate_->textureNoLongerNeededForTarget(this);
    shouldConserveMemoryForNextFrame_ = false;
  }
}

}  // namespace pix
