#include "store/VXPackBoxView.h"

#include <algorithm>

#include "store/VXImageView.h"

namespace store {

VXPackBoxView::VXPackBoxView(const plat::Rect& frame) : plat::View(frame) {}

VXImageView& VXPackBoxView::packImageView() {
  if (!packImageView_) {
    packImageView_ = std::make_shared<VXImageView>(plat::Rect());
    addSubview(packImageView_);
  }
  return *packImageView_;
}

void VXPackBoxView::setSmallBoxSize(plat::Size size) {
  const plat::Rect b = bounds();
  packImageView().setFrame(plat::Rect((b.width() - size.width) / 2, std::max(b.height() - size.height, 0.0),
                                      size.width, size.height));
}

void VXPackBoxView::stopLoading() {
  if (packImageView_) packImageView_->stopLoading();
}

}  // namespace store
