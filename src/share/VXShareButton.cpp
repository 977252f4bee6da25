/*
 * A view showing one share tile: a zooming button near the top and a caption across its bottom 30
 * points, each created on its setter's first call. A tap passes the tile's shareStyle index to the
 * view two levels up if that view is a VXSocialView.
 */
#include "share/VXShareButton.h"

#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Label.h"
#include "share/VXSharePhotoView.h"
#include "share/VXSocialView.h"

namespace share {

VXShareButton::VXShareButton(const plat::Rect& frame) : plat::View(frame) { setUserInteractionEnabled(true); }

void VXShareButton::setTitle(const std::string& title) {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<plat::Label>(plat::Rect(0, bounds().height() - 30, bounds().width(), 30));
    titleLabel_->setBackgroundColor(plat::Color::clear());
    titleLabel_->setTextAlignment(plat::TextAlignment::Center);
    titleLabel_->setTextColor(VXSharePhotoView::textColor());
    titleLabel_->setFont(kit::VXCommonClass::getFontWithSize(18));
    addSubview(titleLabel_);
  }
  titleLabel_->setText(title);
}

void VXShareButton::setImage(std::shared_ptr<plat::Image> image) {
  if (!shareBt_) {
    // A null image gives a zero-size button. The frame is set only here, so a later image keeps
    // the first size; for example, bounds width 100 and an image 60 wide give x = 20.
    const plat::Size size = image ? image->size() : plat::Size{};
    shareBt_ = std::make_shared<kit::VXZoomButton>(
        plat::Rect((bounds().width() - size.width) * 0.5, 5, size.width, size.height));
    shareBt_->addTarget(this, [this](plat::Control&) { shareToSocial(); }, plat::kControlEventTouchUpInside);
    addSubview(shareBt_);
  }
  shareBt_->setBackgroundImage(image, plat::kControlStateNormal);
  shareBt_->setBackgroundImage(image, plat::kControlStateHighlighted);
}

void VXShareButton::shareToSocial() {
  plat::View* panel = superview();
  // With any other view hierarchy the tap does nothing.
  if (auto* overlay = dynamic_cast<VXSocialView*>(panel ? panel->superview() : nullptr))
    overlay->didSelectdIndex(shareStyle_);
}

}  // namespace share
