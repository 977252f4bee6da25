#pragma once
// One pack box of the store carousels and the camera's pack picker: the
// box's picture, loaded from its address. Main thread only.

#include <memory>

#include "platform/ui/View.h"

class VXImageView;

namespace store {

class VXPackBoxView : public plat::View {
 public:
  explicit VXPackBoxView(const plat::Rect& frame = plat::Rect());

  // Made on first use with a zero frame.
  VXImageView& packImageView();
  bool hasPackImageView() const { return packImageView_ != nullptr; }
  // Lays the picture out at `size`, centred across and standing on the
  // bottom edge. The size is not kept.
  void setSmallBoxSize(plat::Size size);
  // Detaches the box's pictures from their running loads.
  virtual void stopLoading();

 private:
  std::shared_ptr<VXImageView> packImageView_;
};

}  // namespace store
