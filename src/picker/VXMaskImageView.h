#pragma once
// A card picture cut to the card outline: every loaded picture is redrawn
// through the bundle mask "cover_alpha.png", stretched over the picture.
// The placeholder is shown as it is.

#include "store/VXImageView.h"

class VXMaskImageView : public VXImageView {
 public:
  using VXImageView::VXImageView;
  void setImage(std::shared_ptr<plat::Image> image) override;
};
