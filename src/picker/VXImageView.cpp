#include "picker/VXImageView.h"

#include "pose/packs/VXStoreLayout.h"
#include "kit/VXBundleImage.h"

VXImageView::VXImageView(const plat::Rect& frame) : plat::ImageView(frame) {}

void VXImageView::setImage(std::shared_ptr<plat::Image> image) { plat::ImageView::setImage(std::move(image)); }

void VXImageView::setUrlPath(const std::string& address) {
  if (address == urlPath_ && loaded_) return;
  stopLoading();
  urlPath_ = address;
  loaded_ = false;
  setImage(defaultImage_);
  if (address.empty()) return;
  if (pose::VXStoreLayout::hasBundlePrefix(address)) {
    // Bundle pictures are at hand: no load to wait for.
    if (auto picture = kit::VXBundleImage::named(pose::VXStoreLayout::removeBundlePrefix(address))) {
      loaded_ = true;
      setImage(std::move(picture));
    }
    return;
  }
  // Remote pictures come through the store's image cache, which is not wired
  // in yet: the placeholder stays.
}

void VXImageView::stopLoading() { loading_ = false; }
