#include "pix/PixTwoPassTextureSamplingFilter.h"

#include <cmath>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"

namespace pix {

PixTwoPassTextureSamplingFilter::PixTwoPassTextureSamplingFilter(const std::string& firstVertexShader,
                                                                 const std::string& firstFragmentShader,
                                                                 const std::string& secondVertexShader,
                                                                 const std::string& secondFragmentShader)
    : PixTwoPassFilter(firstVertexShader, firstFragmentShader, secondVertexShader, secondFragmentShader) {
  lookUpOffsetUniforms();
  setVerticalTexelSpacing(1.0f);
  setHorizontalTexelSpacing(1.0f);
}

void PixTwoPassTextureSamplingFilter::lookUpOffsetUniforms() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    verticalPassTexelWidthOffsetUniform_ = filterProgram_->uniformIndex("texelWidthOffset");
    verticalPassTexelHeightOffsetUniform_ = filterProgram_->uniformIndex("texelHeightOffset");
    horizontalPassTexelWidthOffsetUniform_ = secondFilterProgram_->uniformIndex("texelWidthOffset");
    horizontalPassTexelHeightOffsetUniform_ = secondFilterProgram_->uniformIndex("texelHeightOffset");
  });
}

void PixTwoPassTextureSamplingFilter::setUniformsForProgramAtIndex(unsigned programIndex) {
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
    if (isQuarterTurn(inputRotation_)) {
      verticalPassTexelWidthOffset_ = verticalTexelSpacing_ / size.height;
      verticalPassTexelHeightOffset_ = 0.0f;
    } else {
      verticalPassTexelWidthOffset_ = 0.0f;
      verticalPassTexelHeightOffset_ = verticalTexelSpacing_ / size.height;
    }
    horizontalPassTexelWidthOffset_ = horizontalTexelSpacing_ / size.width;
    horizontalPassTexelHeightOffset_ = 0.0f;
  });
}

void PixTwoPassTextureSamplingFilter::setSamplesAtWholeSteps(bool value) {
  samplesAtWholeSteps_ = value;
  updateTexelCentreSampling();
}

void PixTwoPassTextureSamplingFilter::updateTexelCentreSampling() {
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

}  // namespace pix
