/*
 * An alert whose box holds a centred title, a word-wrapped message and its buttons at a fixed
 * width of 270, built on the first `show` and kept centred over the key window's bounds. `show`
 * adds the alert to the key window and to a process-wide list whose strong references keep shown
 * alerts alive. Dismissing takes the alert off that list, tells the delegate of the click,
 * detaches the view and then tells the delegate of the dismissal. Button taps reach
 * `dismissWithClickedButtonIndex` through a weak reference to the alert.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {
constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;

// Alerts now on screen, in the order shown; the shared pointers here keep each one alive until it
// is dismissed.
std::vector<std::shared_ptr<AlertView>>& shown() {
  static std::vector<std::shared_ptr<AlertView>> list;
  return list;
}
}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     const std::string& cancelTitle, std::vector<std::string> otherTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  // An empty cancel title adds no button, so `cancelIndex_` stays -1 and the other titles start at
  // index 0.
  if (!cancelTitle.empty()) {
    buttons_.push_back(cancelTitle);
    cancelIndex_ = 0;
  }
  for (auto& t : otherTitles) buttons_.push_back(std::move(t));
  setBackgroundColor(Color(0, 0, 0, 0.4));
}

// Returns the new button's index. `build` reads `buttons_` only on the first `show`, so only
// buttons added before then get laid out.
int AlertView::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  return int(buttons_.size()) - 1;
}

// Any index outside 0..count-1, negatives included, yields an empty string.
std::string AlertView::buttonTitleAtIndex(int index) const {
  return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : std::string();
}

// Returns a copy, so callers can dismiss alerts while walking the result.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shown(); }

// Heights follow the message. A message 36 high puts the buttons at y = 40 + 36 + 14 = 90. Two
// buttons, 135 wide each, make the box 90 + 44 = 134 high. Three stacked buttons make it 90 + 3 *
// 44 = 222 high.
void AlertView::build() {
  // The height of 100 is a placeholder; `setBounds` at the end sets the real height.
  box_ = std::make_shared<View>(Rect(0, 0, kBoxWidth, 100));
  box_->setBackgroundColor(Color(0.97, 0.97, 0.97, 1));
  box_->layer().setCornerRadius(8);
  box_->setClipsToBounds(true);
  addSubview(box_);
  auto titleLabel = std::make_shared<Label>(Rect(12, 14, kBoxWidth - 24, 24));
  titleLabel->setFont(Font::boldSystemFont(17));
  titleLabel->setTextAlignment(TextAlignment::Center);
  titleLabel->setText(title_);
  box_->addSubview(titleLabel);
  auto messageLabel = std::make_shared<Label>(Rect(12, 40, kBoxWidth - 24, 0));
  messageLabel->setFont(Font::systemFont(14));
  messageLabel->setTextAlignment(TextAlignment::Center);
  messageLabel->setNumberOfLines(0);
  messageLabel->setLineBreakMode(LineBreakMode::WordWrap);
  messageLabel->setText(message_);
  // The width is fixed at 246 and the height is unbounded, so the fitted height is whatever the
  // wrapped text needs.
  Size ms = messageLabel->sizeThatFits({kBoxWidth - 24, 0});
  messageLabel->setFrame(Rect(12, 40, kBoxWidth - 24, ms.height));
  box_->addSubview(messageLabel);
  double y = 40 + ms.height + 14;
  // Two buttons side by side, otherwise one per row.
  bool row = buttons_.size() == 2;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    Rect f = row ? Rect(i * kBoxWidth / 2, y, kBoxWidth / 2, kButtonHeight)
                 : Rect(0, y + double(i) * kButtonHeight, kBoxWidth, kButtonHeight);
    auto b = std::make_shared<Button>(f);
    b->setTitle(buttons_[i], kControlStateNormal);
    b->setTitleColor(Color(0, 0.48, 1), kControlStateNormal);
    b->setTag(long(i));
    b->layer().setBorderWidth(0.5);
    b->layer().setBorderColor(Color(0.8, 0.8, 0.8));
    // The button's action holds only a weak reference. The alert owns the box, and the box owns
    // the button, so a strong capture would keep the alert alive.
    std::weak_ptr<View> self = weak_from_this();
    int index = int(i);
    b->addTarget(this, [self, index](Control&) {
      if (auto s = std::static_pointer_cast<AlertView>(self.lock())) s->dismissWithClickedButtonIndex(index, true);
    }, kControlEventTouchUpInside);
    box_->addSubview(b);
  }
  double h = y + (row ? kButtonHeight : double(buttons_.size()) * kButtonHeight);
  // Only the size is set here; `layoutSubviews` places the box by its centre.
  box_->setBounds(Rect(0, 0, kBoxWidth, h));
}

// Does nothing when the alert is already visible or there is no key window.
void AlertView::show() {
  if (visible_) return;
  Window* w = Application::shared().keyWindow();
  if (!w) return;
  if (!box_) build();
  // The alert covers the whole window, so the translucent black set in the constructor dims
  // everything behind the box.
  setFrame(w->bounds());
  w->addSubview(shared_from_this());
  visible_ = true;
  // `shared_from_this` requires the alert to already be owned by a `shared_ptr`.
  shown().push_back(std::static_pointer_cast<AlertView>(shared_from_this()));
  // Lays out at once, so the box is centred as soon as `show` returns.
  setNeedsLayout();
  layoutIfNeeded();
}

void AlertView::layoutSubviews() {
  if (box_) box_->setCenter({bounds().midX(), bounds().midY()});
}

// The `animated` flag is ignored; dismissal is immediate.
void AlertView::dismissWithClickedButtonIndex(int index, bool) {
  if (!visible_) return;
  // Erasing the alert from `shown()` may drop its last owner. `keep` holds the alert alive until
  // this method returns.
  auto keep = std::static_pointer_cast<AlertView>(shared_from_this());
  visible_ = false;
  auto& list = shown();
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  // The delegate is locked once. If it is gone, neither callback runs, but the alert is still
  // removed.
  auto d = delegate_.lock();
  if (d) d->alertViewClickedButtonAtIndex(*this, index);
  removeFromSuperview();
  if (d) d->alertViewDidDismiss(*this, index);
}

}  // namespace plat
