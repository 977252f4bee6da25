/*
 * Crops a normalised region of the input. setInputSize shrinks the output to the region's share of
 * the rotated input, and calculateCropTextureCoordinates turns the region and the input rotation
 * into the quad's texture coordinates. The region setter and the rotation setter both recompute
 * those coordinates, and newFrameReadyAtTime draws with them in place of the plain rotation
 * coordinates.
 */
#include "pix/filters/PixCropFilter.h"

#include "platform/core/Assert.h"

namespace pix {

// The default region is the whole unit square, so nothing is cut away.
PixCropFilter::PixCropFilter() : PixCropFilter(plat::Rect(0, 0, 1, 1)) {}

PixCropFilter::PixCropFilter(const plat::Rect& cropRegion) : PixFilter() {
  samplesInputAtTexelCentres_ = false;
  setCropRegion(cropRegion);
}

void PixCropFilter::setCropRegion(const plat::Rect& newValue) {
  // Each origin and size component is checked on its own to lie in 0..1.
  VX_ASSERT(newValue.origin.x >= 0 && newValue.origin.x <= 1 && newValue.origin.y >= 0 && newValue.origin.y <= 1 &&
                newValue.size.width >= 0 && newValue.size.width <= 1 && newValue.size.height >= 0 &&
                newValue.size.height <= 1,
            "Invalid parameter not satisfying: newValue.origin.x >= 0 && newValue.origin.x <= 1 && "
            "newValue.origin.y >= 0 && newValue.origin.y <= 1 && newValue.size.width >= 0 && newValue.size.width "
            "<= 1 && newValue.size.height >= 0 && newValue.size.height <= 1");
  cropRegion_ = newValue;
  calculateCropTextureCoordinates();
}

void PixCropFilter::setInputRotation(PixRotationMode rotation, int textureIndex) {
  PixFilter::setInputRotation(rotation, textureIndex);
  // The coordinates depend on the rotation, so they are rebuilt after it changes.
  calculateCropTextureCoordinates();
}

void PixCropFilter::setInputSize(PixSize size, int textureIndex) {
  if (preventRendering_) return;
  const PixSize rotated = rotatedSize(size, textureIndex);
  originallySuppliedInputSize_ = rotated;
  rotatedInputSize_ = rotated;
  // A 1920 × 1080 input with a region 0.5 wide and 0.25 tall gives 960 × 270.
  const PixSize cropped{rotated.width * static_cast<float>(cropRegion_.size.width),
                        rotated.height * static_cast<float>(cropRegion_.size.height)};
  // A zero size is stored without rebuilding the framebuffer.
  if (cropped.isZero()) {
    inputTextureSize_ = cropped;
    return;
  }
  // The framebuffer is recreated only when the cropped size changes.
  if (!(cropped == inputTextureSize_)) {
    inputTextureSize_ = cropped;
    recreateFilterFBO();
  }
}

void PixCropFilter::calculateCropTextureCoordinates() {
  const auto x0 = static_cast<GLfloat>(cropRegion_.origin.x), y0 = static_cast<GLfloat>(cropRegion_.origin.y);
  const auto x1 = static_cast<GLfloat>(cropRegion_.origin.x + cropRegion_.size.width);
  const auto y1 = static_cast<GLfloat>(cropRegion_.origin.y + cropRegion_.size.height);
  // The rotated cases swap the axes and mirror x. A region from x 0.25 to 0.75 and y 0 to 1 under
  // PixRotationLeft gives (1, 0.25), (1, 0.75), (0, 0.25), (0, 0.75).
  switch (inputRotation_) {
    case PixRotationNone: cropTextureCoordinates_ = {x0, y0, x1, y0, x0, y1, x1, y1}; break;
    case PixRotationLeft: cropTextureCoordinates_ = {y1, 1 - x1, y1, 1 - x0, y0, 1 - x1, y0, 1 - x0}; break;
    case PixRotationRight: cropTextureCoordinates_ = {y0, 1 - x0, y0, 1 - x1, y1, 1 - x0, y1, 1 - x1}; break;
    case PixRotationFlipVertical: cropTextureCoordinates_ = {x0, y1, x1, y1, x0, y0, x1, y0}; break;
    case PixRotationFlipHorizontal: cropTextureCoordinates_ = {x1, y0, x0, y0, x1, y1, x0, y1}; break;
    case PixRotationRightFlipVertical:
      cropTextureCoordinates_ = {y0, 1 - x1, y0, 1 - x0, y1, 1 - x1, y1, 1 - x0};
      break;
    case PixRotationRightFlipHorizontal:
      cropTextureCoordinates_ = {y1, 1 - x0, y1, 1 - x1, y0, 1 - x0, y0, 1 - x1};
      break;
    case PixRotation180: cropTextureCoordinates_ = {x1, y1, x0, y1, x1, y0, x0, y0}; break;
  }
}

void PixCropFilter::newFrameReadyAtTime(const plat::MediaTime& frameTime, int) {
  outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size());
  // The frame is drawn before the targets are told, so they see the cropped output.
  renderToTextureWithVertices(kImageVertices, cropTextureCoordinates_.data(), filterSourceTexture_);
  informTargetsAboutNewFrameAtTime(frameTime);
}

}  // namespace pix
