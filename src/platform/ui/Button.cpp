/*
 * Keeps a background image, image, title and title colour per control state in maps, and each
 * setter stores its value and calls update. update reads the values for the current state through
 * lookup, creates the background, image and title views only once something needs showing, and
 * asks for layout. layoutSubviews stretches the background over the bounds, then centres the image
 * and title side by side as one row.
 */
#include "platform/ui/Button.h"

#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace plat {

Button::Button(const Rect& frame) : Control(frame) {
  setOpaque(false);
  setBackgroundColor(Color::clear());
}

std::shared_ptr<Button> Button::withType(ButtonType type) {
  auto b = std::make_shared<Button>();
  b->type_ = type;
  // Only System buttons get this normal-state colour; other types show white titles unless one is
  // set, through titleColorForState's fallback.
  if (type == ButtonType::System) b->setTitleColor(Color{0, 0.48, 1, 1}, kControlStateNormal);
  return b;
}

template <typename T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
  auto it = m.find(state);
  if (it != m.end()) return it->second;
  // Highlighted+selected falls back to highlighted, then to normal.
  if (state & kControlStateHighlighted) {
    it = m.find(kControlStateHighlighted);
    if (it != m.end()) return it->second;
  }
  // Example: state highlighted|selected with only normal and selected set misses the exact key,
  // then highlighted, and returns the selected value.
  if (state & kControlStateSelected) {
    it = m.find(kControlStateSelected);
    if (it != m.end()) return it->second;
  }
  it = m.find(kControlStateNormal);
  if (it != m.end()) return it->second;
  return std::nullopt;
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
  backgrounds_[state] = std::move(image);
  update();
}
std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
  return lookup(backgrounds_, state).value_or(nullptr);
}
void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
  images_[state] = std::move(image);
  update();
}
std::shared_ptr<Image> Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }
void Button::setTitle(std::optional<std::string> title, unsigned state) {
  titles_[state] = std::move(title);
  update();
}
std::optional<std::string> Button::titleForState(unsigned state) const {
  auto t = lookup(titles_, state);
  // A state set explicitly to nullopt is found by lookup and stays untitled rather than falling
  // back to normal. An image set to nullptr behaves the same way.
  return t ? *t : std::nullopt;
}
void Button::setTitleColor(const Color& c, unsigned state) {
  titleColors_[state] = c;
  update();
}
Color Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state).value_or(Color::white()); }

const std::shared_ptr<Label>& Button::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<Label>(Rect());
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(Font::boldSystemFont(15));
    addSubview(titleLabel_);
    update();
  }
  return titleLabel_;
}

const std::shared_ptr<ImageView>& Button::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>(Rect());
    imageView_->setContentMode(ContentMode::Center);
    // Placed under the title so the title draws on top of the image.
    if (titleLabel_) insertSubviewBelow(imageView_, titleLabel_.get());
    else addSubview(imageView_);
    update();
  }
  return imageView_;
}

void Button::stateDidChange() { update(); }

void Button::update() {
  auto bg = currentBackgroundImage();
  if (bg && !backgroundView_) {
    backgroundView_ = std::make_shared<ImageView>(bounds());
    // Index 0 keeps the background under the image and title views. It is made only once some
    // state has a background image.
    insertSubview(backgroundView_, 0);
  }
  if (backgroundView_) backgroundView_->setImage(bg);
  auto img = currentImage();
  // The getter calls update itself, so update runs once more inside this call, now with the view
  // present.
  if (img && !imageView_) imageView();
  if (imageView_) imageView_->setImage(img);
  auto title = currentTitle();
  if (title && !titleLabel_) titleLabel();
  if (titleLabel_) {
    if (title) titleLabel_->setText(*title);
    else titleLabel_->clearText();
    titleLabel_->setTextColor(titleColorForState(state()));
  }
  setNeedsLayout();
}

void Button::layoutSubviews() {
  Rect b = bounds();
  if (backgroundView_) backgroundView_->setFrame(b);
  Size imageSize = imageView_ && imageView_->image() ? imageView_->image()->size() : Size{};
  Size titleSize = titleLabel_ ? titleLabel_->sizeThatFits({b.width(), b.height()}) : Size{};
  // Example: bounds width 100, image width 30, title wanting 90 gives title width 70 and x = 0, so
  // the image sits at 0 and the title at 30.
  titleSize.width = std::min(titleSize.width, std::max(0.0, b.width() - imageSize.width));
  double total = imageSize.width + titleSize.width;
  double x = b.x() + std::floor((b.width() - total) / 2);
  if (imageView_)
    imageView_->setFrame(Rect(x, b.y() + std::floor((b.height() - imageSize.height) / 2), imageSize.width, imageSize.height));
  if (titleLabel_)
    titleLabel_->setFrame(Rect(x + imageSize.width, b.y() + std::floor((b.height() - titleSize.height) / 2),
                               titleSize.width, titleSize.height));
}

Size Button::sizeThatFits(Size) const {
  Size s;
  if (auto bg = currentBackgroundImage()) s = bg->size();
  Size content;
  if (auto img = currentImage()) content = img->size();
  // The title counts only if its label already exists, so a title that was never set adds nothing.
  if (titleLabel_) {
    Size t = titleLabel_->sizeThatFits({0, 0});
    content.width += t.width;
    content.height = std::max(content.height, t.height);
  }
  return {std::max(s.width, content.width), std::max(s.height, content.height)};
}

}  // namespace plat
