/*
 * Builds the small pack box. The open-box picture is made only on first request and spans the
 * whole bounds. The closed picture is placed at a given size, centred across and resting on the
 * bottom edge.
 */
#include "store/VXSmallBoxView.h"

#include <algorithm>

#include "kit/VXBundleImage.h"
#include "store/VXImageView.h"

namespace store {

VXSmallBoxView::VXSmallBoxView(const plat::Rect& frame) : VXPackBoxView(frame) {}

const std::shared_ptr<VXImageView>& VXSmallBoxView::openBoxView() {
  if (!openBoxView_) {
    openBoxView_ = std::make_shared<VXImageView>(bounds());
    openBoxView_->setDefaultImage(kit::VXBundleImage::named("store_box_open_loading.png"));
    addSubview(openBoxView_);
  }
  return openBoxView_;
}

// Worked example: bounds 200×150 and size 120×100 give x = 40, y = 50. A size taller than the
// bounds clamps y to 0, so the picture keeps its top edge instead of rising above the view.
void VXSmallBoxView::setSmallBoxSize(plat::Size size) {
  const plat::Rect b = bounds();
  packImageView()->setFrame(
      plat::Rect((b.width() - size.width) / 2, std::max(b.height() - size.height, 0.0), size.width, size.height));
}

}  // namespace store
