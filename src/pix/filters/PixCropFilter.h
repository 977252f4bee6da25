#pragma once
// Cuts a rectangle out of the frame at full resolution. `cropRegion` is in
// normalised picture coordinates (origin and size each 0..1) and follows the
// picture through the input's rotation; the output is the region's share of
// the (turned) input size.
#include <array>

#include "pix/PixFilter.h"
#include "platform/gfx/Geometry.h"

namespace pix {

class PixCropFilter : public PixFilter {
 public:
  PixCropFilter();
  explicit PixCropFilter(const plat::Rect& cropRegion);

  const plat::Rect& cropRegion() const { return cropRegion_; }
  // Stops at an assertion when a component lies outside 0..1.
  void setCropRegion(const plat::Rect& region);
  const std::array<GLfloat, 8>& cropTextureCoordinates() const { return cropTextureCoordinates_; }
  PixSize originallySuppliedInputSize() const { return originallySuppliedInputSize_; }

  void setInputSize(PixSize size, int textureIndex) override;
  void setInputRotation(PixRotationMode rotation, int textureIndex) override;
  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;

 private:
  void calculateCropTextureCoordinates();

  plat::Rect cropRegion_{0, 0, 1, 1};
  std::array<GLfloat, 8> cropTextureCoordinates_{};
  PixSize originallySuppliedInputSize_;
};

}  // namespace pix
