/*
 * Builds the large button on the zoom button. The constructor sets the shared background for the
 * normal and highlighted states. setTitle creates the outlined title label on its first call,
 * sized to the bounds. setFrame keeps that label covering the bounds after every frame change.
 */
#include "kit/VXBorderButton.h"

#include "kit/OutlineLabel.h"
#include "kit/VXCommonClass.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/ui/Control.h"

namespace kit {

VXBorderButton::VXBorderButton(const plat::Rect& frame) : VXZoomButton(frame) {
  auto background = plat::imageNamed("home_btn_bg.png");
  setBackgroundImage(background, plat::kControlStateNormal);
  setBackgroundImage(background, plat::kControlStateHighlighted);
  setUserInteractionEnabled(true);
}

// Hands the title label to the base class; this is null until the first setTitle.
plat::View* VXBorderButton::titleView() { return titleLabel_.get(); }

void VXBorderButton::setTitleLabel(std::shared_ptr<OutlineLabel> label) { titleLabel_ = std::move(label); }

void VXBorderButton::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  if (!titleLabel_) {
    // The label is made only once; later calls reuse it and change only its text.
    titleLabel_ = std::make_shared<OutlineLabel>(bounds());
    titleLabel_->setBackgroundColor(plat::Color::clear());
    titleLabel_->setTextAlignment(plat::TextAlignment::Center);
    titleLabel_->setFont(VXCommonClass::getFontWithSize(28));
    titleLabel_->setTextColor(plat::Color::white());
    titleLabel_->setStrokeColor(plat::Color::black());
    titleLabel_->setStrokeSize(VXCommonClass::getBorderThickness(1.2));
    // Touches go through the label to the button underneath.
    titleLabel_->setUserInteractionEnabled(false);
    addSubview(titleLabel_);
  }
  if (title_) {
    titleLabel_->setText(*title_);
  } else {
    // An empty title clears the text but keeps the label.
    titleLabel_->clearText();
  }
}

void VXBorderButton::setFrame(const plat::Rect& frame) {
  VXZoomButton::setFrame(frame);
  // The label can still be null here if setTitle has not been called yet.
  if (titleLabel_) titleLabel_->setFrame(bounds());
}

}  // namespace kit
