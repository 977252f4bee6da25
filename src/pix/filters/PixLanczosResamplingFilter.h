#pragma once
// Resamples to the processing size (forceProcessingAtSize) with a Lanczos
// kernel of nine taps: the first pass resamples the height, sampling one
// incoming texel apart along it, the second the width. The taps are spaced
// in texels of the incoming frame, not of the output.
#include "pix/PixTwoPassTextureSamplingFilter.h"

namespace pix {

class PixLanczosResamplingFilter : public PixTwoPassTextureSamplingFilter {
 public:
  PixLanczosResamplingFilter();

  // The size of the last incoming frame, as delivered (before rotation).
  PixSize originalImageSize() const { return originalImageSize_; }

  void setInputSize(PixSize size, int textureIndex) override;
  void setupFilterForSize(PixSize filterFrameSize) override;
  void createFilterFBOofSize(PixSize size) override;
  void setFilterFBO() override;

 private:
  // The incoming size in the output's orientation.
  PixSize orientedOriginalSize() const;
  // The first pass keeps the incoming width and takes the output height.
  PixSize firstPassSize();

  PixSize originalImageSize_;
};

}  // namespace pix
