/*
 * Keeps the texel step uniforms of a neighbour-sampling filter: it looks them up once, then
 * derives them from each frame size until a caller sets either value.
 */
#include "pix/PixTexelSize.h"

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixFilter.h"

namespace pix {

void PixTexelSize::lookUp(PixFilter& filter) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    widthUniform_ = filter.filterProgram()->uniformIndex("texelWidth");
    heightUniform_ = filter.filterProgram()->uniformIndex("texelHeight");
  });
}

void PixTexelSize::setupForSize(PixFilter& filter, PixSize size) {
  // After any explicit setWidth or setHeight, frame sizes are ignored.
  if (hasOverriddenImageSizeFactor_) return;
  width_ = 1.0f / size.width;
  height_ = 1.0f / size.height;
  dispatchSyncOnContextQueue([&] {
    PixContext::setActiveShaderProgram(filter.filterProgram());
    const bool swap = isQuarterTurn(filter.inputRotation());
    // Example: a 640 x 480 frame gives 1/640 and 1/480. Under a quarter turn, texelWidth receives
    // 1/480 and texelHeight receives 1/640.
    glUniform1f(widthUniform_, swap ? height_ : width_);
    glUniform1f(heightUniform_, swap ? width_ : height_);
  });
}

void PixTexelSize::setWidth(PixFilter& filter, float width) {
  hasOverriddenImageSizeFactor_ = true;
  width_ = width;
  filter.setFloat(width, widthUniform_, filter.filterProgram());
}

void PixTexelSize::setHeight(PixFilter& filter, float height) {
  hasOverriddenImageSizeFactor_ = true;
  height_ = height;
  filter.setFloat(height, heightUniform_, filter.filterProgram());
}

}  // namespace pix
