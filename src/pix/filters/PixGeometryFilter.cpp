/*
 * Holds the centre and aspect-ratio uniforms shared by the geometry filters. The centre is kept in
 * picture coordinates and uploaded through rotatedPoint for the current input rotation. The aspect
 * ratio is recomputed from inputTextureSize_ after a changed size, every rotation and every forced
 * size, replacing any value set by hand.
 */
#include "pix/filters/PixGeometryFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

// Only the y offset from the centre is scaled: with aspectRatio 2, a point 0.1 above the centre
// counts as 0.2 away.
const char* const kPixAspectDistanceFunction = R"(
highp float aspectDistance(highp vec2 centre, highp vec2 point) {
  return distance(centre, vec2(point.x, (point.y - centre.y) * aspectRatio + centre.y));
}
)";

PixGeometryFilter::PixGeometryFilter(const std::string& fragmentShader, const std::string& centreUniform)
    : PixFilter(fragmentShader) {
  aspectRatioUniform_ = uniformLocation(filterProgram_, "aspectRatio");
  setAspectRatio(1.0f);
  if (!centreUniform.empty()) {
    centerUniform_ = uniformLocation(filterProgram_, centreUniform);
    setCenter({0.5f, 0.5f});
  }
}

void PixGeometryFilter::setCenter(PixPoint centre) {
  center_ = centre;
  setPoint(rotatedPoint(centre, inputRotation_), centerUniform_, filterProgram_);
}

void PixGeometryFilter::setAspectRatio(float value) {
  aspectRatio_ = value;
  setFloat(value, aspectRatioUniform_, filterProgram_);
}

void PixGeometryFilter::adjustAspectRatio() {
  const PixSize size = inputTextureSize_;
  if (size.width <= 0 || size.height <= 0) return;
  // A 640 x 480 input gives 0.75, or about 1.33 under a quarter turn.
  setAspectRatio(isQuarterTurn(inputRotation_) ? size.width / size.height : size.height / size.width);
}

void PixGeometryFilter::setInputSize(PixSize size, int textureIndex) {
  const PixSize old = inputTextureSize_;
  PixFilter::setInputSize(size, textureIndex);
  if (!size.isZero() && !(old == inputTextureSize_)) adjustAspectRatio();
}

void PixGeometryFilter::setInputRotation(PixRotationMode rotation, int textureIndex) {
  PixFilter::setInputRotation(rotation, textureIndex);
  // Re-uploads the stored centre so that it maps through the new rotation.
  setCenter(center_);
  adjustAspectRatio();
}

void PixGeometryFilter::forceProcessingAtSize(PixSize size) {
  PixFilter::forceProcessingAtSize(size);
  adjustAspectRatio();
}

}  // namespace pix
