/*
 * Builds the waiting panel: a vertically stretchable background, a label made on first use, and
 * `show` sizing both to the stored text.
 */
#include "kit/VXLoadingView.h"

#include <algorithm>

#include "kit/VXCommonClass.h"
#include "kit/VXMessageBoxView.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/Label.h"

namespace kit {

VXLoadingView::VXLoadingView(const plat::Rect& frame) : plat::ImageView(frame) {
  auto image = plat::imageNamed("msgbox_bg.png");
  // 32-point top and bottom caps stay unstretched.
  if (image) setImage(image->resizableImage(plat::EdgeInsets{32, 0, 32, 0}, plat::ImageResizingMode::Stretch));
}

const std::shared_ptr<plat::Label>& VXLoadingView::waitingLabel() {
  if (!waitingLabel_) {
    waitingLabel_ = std::make_shared<plat::Label>(plat::Rect());
    waitingLabel_->setTextColor(VXMessageBoxView::textColor());
    waitingLabel_->setBackgroundColor(plat::Color::clear());
    waitingLabel_->setFont(VXCommonClass::getFontWithSize(24));
    waitingLabel_->setTextAlignment(plat::TextAlignment::Center);
    waitingLabel_->setNumberOfLines(10);
    addSubview(waitingLabel_);
  }
  return waitingLabel_;
}

void VXLoadingView::setLabelText(const std::string& text) {
  labelText_ = text;
  waitingLabel()->setText(text);
}

void VXLoadingView::show() {
  double th = 0;
  if (!labelText_.empty() && waitingLabel_) {
    // Empty text or no label yet leaves the height 0.
    th = plat::TextLayout::measure(labelText_, waitingLabel_->font(), {280, 300}, plat::LineBreakMode::WordWrap).height;
  }
  // 64 points around the text, 180 at least: text 150 high gives 214, text 80 gives 180.
  setFrame(th > 116 ? plat::Rect(0, 0, 320, th + 64) : plat::Rect(0, 0, 320, 180));
  if (waitingLabel_) waitingLabel_->setFrame(plat::Rect(20, 32, 280, std::max(th, 116.0)));
}

}  // namespace kit
