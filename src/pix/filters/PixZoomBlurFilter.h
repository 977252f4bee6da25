#pragma once
// Blurs towards `blurCenter`: nine taps along the line to the centre, each
// step `blurSize` / 100 of the distance. The pixel at the centre is unchanged.
#include "pix/PixFilter.h"

namespace pix {

class PixZoomBlurFilter : public PixFilter {
 public:
  PixZoomBlurFilter();

  float blurSize() const { return blurSize_; }
  void setBlurSize(float value);
  PixPoint blurCenter() const { return blurCenter_; }
  void setBlurCenter(PixPoint centre);

  void setInputRotation(PixRotationMode rotation, int textureIndex) override;

 private:
  float blurSize_ = 1.0f;
  PixPoint blurCenter_{0.5f, 0.5f};
  GLint blurSizeUniform_ = -1;
  GLint blurCenterUniform_ = -1;
};

}  // namespace pix
