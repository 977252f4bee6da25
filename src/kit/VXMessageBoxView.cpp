/*
 * Builds and lays out the message panel. Each getter makes its subview on first call and adds it,
 * so calling a getter also creates. The constructor calls bgImageView first, so the background is
 * the lowest subview and every part added later draws over it. Callers set the title, message,
 * picture and button titles, may add the close button, then call showMessageBox. That call sizes
 * the panel from its contents and places every part, overwriting any button frames set before it.
 */
#include "kit/VXMessageBoxView.h"

#include <algorithm>
#include <cmath>

#include "kit/OutlineLabel.h"
#include "kit/VXBorderButton.h"
#include "kit/VXCommonClass.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace kit {

namespace {

// Gives the size the text takes when wrapped by words inside `within`. The message and the button
// titles are both measured this way, so the sizes used below are wrapped sizes.
plat::Size measure(const std::string& text, const plat::Font& font, plat::Size within) {
  return plat::TextLayout::measure(text, font, within, plat::LineBreakMode::WordWrap);
}

std::string titleOf(const VXBorderButton& button) { return button.title().value_or(""); }

}  // namespace

VXMessageBoxView::VXMessageBoxView(const plat::Rect& frame) : plat::View(frame) {
  setBackgroundColor(plat::Color::clear());
  bgImageView()->setFrame(bounds());
  setUserInteractionEnabled(true);
}

const std::shared_ptr<plat::ImageView>& VXMessageBoxView::bgImageView() {
  if (!bgImageView_) {
    auto image = plat::imageNamed("msgbox_bg.png");
    // The top and bottom 32 points stay fixed and only the middle stretches, so the panel can grow
    // taller without distorting its edges. If the image is missing, the view is made with no
    // image.
    if (image) image = image->resizableImage(plat::EdgeInsets{32, 0, 32, 0}, plat::ImageResizingMode::Stretch);
    bgImageView_ = std::make_shared<plat::ImageView>(image);
    addSubview(bgImageView_);
  }
  return bgImageView_;
}

const std::shared_ptr<plat::Label>& VXMessageBoxView::titleLable() {
  if (!titleLabel_) {
    // A single line that truncates at the tail. Its 36-point height is what showMessageBox
    // subtracts from the message's room when a title is set.
    titleLabel_ = std::make_shared<plat::Label>(plat::Rect(15, 32, 250, 36));
    titleLabel_->setTextColor(textColor());
    titleLabel_->setBackgroundColor(plat::Color::clear());
    titleLabel_->setTextAlignment(plat::TextAlignment::Center);
    titleLabel_->setLineBreakMode(plat::LineBreakMode::TruncateTail);
    titleLabel_->setFont(VXCommonClass::getFontWithSize(22));
    addSubview(titleLabel_);
  }
  return titleLabel_;
}

const std::shared_ptr<plat::Label>& VXMessageBoxView::messageLabel() {
  if (!messageLabel_) {
    messageLabel_ = std::make_shared<plat::Label>(plat::Rect(15, 0, 280, 0));
    messageLabel_->setTextColor(textColor());
    messageLabel_->setBackgroundColor(plat::Color::clear());
    messageLabel_->setFont(VXCommonClass::getFontWithSize(22));
    messageLabel_->setTextAlignment(plat::TextAlignment::Center);
    messageLabel_->setLineBreakMode(plat::LineBreakMode::WordWrap);
    // Wraps to at most 20 lines. Its height stays 0 until showMessageBox gives it a frame.
    messageLabel_->setNumberOfLines(20);
    addSubview(messageLabel_);
  }
  return messageLabel_;
}

const std::shared_ptr<plat::ImageView>& VXMessageBoxView::imageView() {
  if (!imageView_) {
    // Starts with an empty frame. showMessageBox sizes and centres it from its image, and leaves
    // it alone when it has no image.
    imageView_ = std::make_shared<plat::ImageView>(plat::Rect());
    addSubview(imageView_);
  }
  return imageView_;
}

void VXMessageBoxView::setTitle(const std::string& title) { titleLable()->setText(title); }

void VXMessageBoxView::setMessage(const std::string& message) { messageLabel()->setText(message); }

void VXMessageBoxView::addCloseButton() {
  if (!closeBt_) {
    closeBt_ = std::make_shared<VXZoomButton>(plat::Rect(0, 0, 65, 65));
    auto image = plat::imageNamed("msgbox_close.png");
    // The same image is used for the normal and highlighted states, so pressing the button shows
    // no image change.
    closeBt_->setBackgroundImage(image, plat::kControlStateNormal);
    closeBt_->setBackgroundImage(image, plat::kControlStateHighlighted);
    addSubview(closeBt_);
  }
  // This frame is reset on every call, and showMessageBox later moves the button to the right edge
  // at y 0.
  closeBt_->setFrame(plat::Rect(0, 18, 65, 65));
}

std::shared_ptr<VXBorderButton> VXMessageBoxView::makeButton() {
  auto button = std::make_shared<VXBorderButton>(plat::Rect(0, 0, 130, 50));
  addSubview(button);
  return button;
}

void VXMessageBoxView::setButtonTitle(VXBorderButton& button, const std::string& title) {
  button.setTitle(title);
  button.titleLabel()->setFont(VXCommonClass::getFontWithSize(24));
  button.titleLabel()->setStrokeSize(VXCommonClass::getBorderThickness(0.8));
}

void VXMessageBoxView::setButtonTtitle1(const std::string& title) {
  if (!bt1_) bt1_ = makeButton();
  setButtonTitle(*bt1_, title);
}

void VXMessageBoxView::setButtonTtitle2(const std::string& title) {
  if (!bt2_) bt2_ = makeButton();
  setButtonTitle(*bt2_, title);
}

void VXMessageBoxView::resizeButton1() {
  // Only a first button standing alone is widened; when there are two, showMessageBox sizes both.
  // A title wider than 90 gets 40 points of margin and is centred in the box: a 120-point title
  // gives a 160-point button at x 80.
  if (!bt1_ || bt2_) return;
  const double width = measure(titleOf(*bt1_), bt1_->titleLabel()->font(), {280, 50}).width;
  if (width > 90) {
    const plat::Rect f = bt1_->frame();
    bt1_->setFrame(plat::Rect((frame().width() - (width + 40)) * 0.5, f.y(), width + 40, 50));
  }
}

void VXMessageBoxView::showMessageBox() {
  // The close button hangs 18 points above the background, so every part below it moves down by c.
  // The message's room is 116 without buttons and 56 with them, less the title's height.
  const double c = closeBt_ ? 18 : 0;
  double room = (bt1_ || bt2_) ? 56 : 116;
  double h = 10;
  auto title = titleLable();
  if (!title->text().empty()) {
    const plat::Rect f = title->frame();
    title->setFrame(plat::Rect(f.x(), c + f.y(), f.width(), f.height()));
    room -= f.height();
    h = f.height();
  }
  // Example with a close button, a 36-point title and buttons: room is 56 - 36 = 20, and y0 is 18
  // + 32 + 36 = 86.
  const double y0 = c + 32 + h;
  auto message = messageLabel();
  const plat::Size m = measure(message->text(), message->font(), {280, 300});

  double height;
  // Reads the member directly, so no image view is made just to ask whether there is one.
  const bool hasImage = imageView_ && imageView_->image();
  if (!hasImage) {
    // The panel's base height is 180, and any overflow past the room is added to it. With the
    // example's room of 20, a 100-point message makes the panel 18 + 180 + 80 = 278 high.
    if (m.height > room) {
      message->setFrame(plat::Rect(15, y0, m.width, m.height));
      height = c + 180 + (m.height - room);
    } else {
      message->setFrame(plat::Rect(15, y0, 280, room));
      height = c + 180;
    }
  } else {
    const plat::Size image = imageView_->image()->size();
    // The picture sits at y0, centred across kWidth, and the message goes below it, so the two
    // share the room.
    imageView_->setFrame(plat::Rect((kWidth - image.width) * 0.5, y0, image.width, image.height));
    if (image.height + m.height > room) {
      message->setFrame(plat::Rect(15, y0 + image.height, m.width, m.height));
      height = c + 180 + (image.height + m.height - room);
    } else {
      message->setFrame(plat::Rect(15, y0 + image.height, 280, m.height));
      height = c + 180;
    }
  }

  setFrame(plat::Rect(0, 0, kWidth, height));
  // The background starts at c, which leaves the top strip free for the close button to overlap.
  bgImageView()->setFrame(plat::Rect(0, c, kWidth, height - c));

  if (closeBt_) {
    const plat::Rect f = closeBt_->frame();
    closeBt_->setFrame(plat::Rect(kWidth - f.width(), 0, f.width(), f.height()));
    bringSubviewToFront(closeBt_.get());
  }

  // The button row sits 82 points above the bottom. In the 278-point example that is y 196, just
  // under the message, which ends at 186.
  const double rowY = std::floor(frame().height()) - 82;
  if (bt1_ && bt2_) {
    const double w1 = measure(titleOf(*bt1_), bt1_->titleLabel()->font(), {280, 300}).width;
    const double w2 = measure(titleOf(*bt2_), bt2_->titleLabel()->font(), {280, 300}).width;
    // Both buttons take the wider title's width, kept between 130 and 160. With a width of 130 the
    // gap is (320 - 260) / 3 = 20, so the buttons sit at x 20 and x 170.
    const double bw = std::clamp(std::max(w1, w2), 130.0, 160.0);
    const double gap = (frame().width() - 2 * bw) / 3;
    bt1_->setFrame(plat::Rect(gap, rowY, bw, 50));
    bt2_->setFrame(plat::Rect(bw + 2 * gap, rowY, bw, 50));
  } else if (bt1_ || bt2_) {
    auto& lone = bt1_ ? bt1_ : bt2_;
    lone->setFrame(plat::Rect((frame().width() - 130) * 0.5, rowY, 130, 50));
    // A lone second button keeps the fixed width of 130.
    if (bt1_) resizeButton1();
  }
}

}  // namespace kit
