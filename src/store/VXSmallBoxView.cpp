#include "store/VXSmallBoxView.h"

#include "kit/VXBundleImage.h"
#include "store/VXImageView.h"

namespace store {

VXSmallBoxView::VXSmallBoxView(const plat::Rect& frame) : VXPackBoxView(frame) {}

VXImageView& VXSmallBoxView::openBoxView() {
  if (!openBoxView_) {
    openBoxView_ = std::make_shared<VXImageView>(bounds());
    openBoxView_->setDefaultImage(kit::VXBundleImage::named("store_box_open_loading.png"));
    addSubview(openBoxView_);
  }
  return *openBoxView_;
}

void VXSmallBoxView::showOpenBox(const std::string& address) {
  auto& open = openBoxView();
  open.setUrlPath(address);
  open.setHidden(false);
  bringSubviewToFront(&open);
  packImageView().setHidden(true);
}

void VXSmallBoxView::showClosedBox() {
  if (openBoxView_) openBoxView_->setHidden(true);
  auto& closed = packImageView();
  closed.setHidden(false);
  bringSubviewToFront(&closed);
  layer().removeAllAnimations();
}

void VXSmallBoxView::stopLoading() {
  VXPackBoxView::stopLoading();
  if (openBoxView_) openBoxView_->stopLoading();
}

}  // namespace store
