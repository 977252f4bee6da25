/*
 * Draws a label's text with TextLayout each time the view is displayed. Every setter marks the
 * view for display. `sizeThatFits` measures with the same layout rules, and `textRectForBounds`
 * centres the measured text vertically. `drawText` is the virtual hook that `draw` goes through.
 * It picks the colour by highlight state and wraps the fill in a saved context when a shadow is
 * set.
 */
#include "platform/ui/Label.h"

#include <cmath>

#include "platform/gfx/GraphicsContext.h"

namespace plat {

Label::Label(const Rect& frame) : View(frame) {
  setDrawsContent(true);
  setBackgroundColor(Color::clear());
  setOpaque(false);
  setUserInteractionEnabled(false);
}

void Label::setText(const std::string& t) {
  text_ = t;
  // Setting even an empty string counts as having text; only `clearText` makes `hasText` false.
  hasText_ = true;
  setNeedsDisplay();
}
void Label::clearText() {
  text_.clear();
  hasText_ = false;
  setNeedsDisplay();
}
void Label::setFont(const Font& f) { font_ = f; setNeedsDisplay(); }
void Label::setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
void Label::setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
void Label::setLineBreakMode(LineBreakMode m) { lineBreak_ = m; setNeedsDisplay(); }
void Label::setNumberOfLines(int n) { lines_ = n; setNeedsDisplay(); }
void Label::setShadowColor(std::optional<Color> c) { shadowColor_ = std::move(c); setNeedsDisplay(); }
void Label::setShadowOffset(Size s) { shadowOffset_ = s; setNeedsDisplay(); }

Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) return {0, 0};
  // Width 0 lays out without a wrap width. Single-line labels always measure that way with
  // clipping, giving the full width of the one line.
  double width = lines_ == 1 ? 0 : (size.width > 0 ? size.width : 0);
  TextLayout l(text_, font_, width, TextAlignment::Left, lines_ == 1 ? LineBreakMode::Clip : lineBreak_, lines_);
  Size s = l.size();
  // Rounded up so a label sized to this never cuts its last partial pixel.
  return {std::ceil(s.width), std::ceil(s.height)};
}

Rect Label::textRectForBounds(const Rect& b, int lines) const {
  TextLayout l(text_, font_, b.width(), alignment_, lineBreak_, lines);
  Size s = l.size();
  double h = std::min(std::ceil(s.height), b.height());
  // The text's height is capped at the bounds' height and centred, floored to a whole point. For
  // bounds 0..40 and text 17.3 high, h is 18 and the top sits at 11.
  return Rect(b.x(), b.y() + std::floor((b.height() - h) / 2), b.width(), h);
}

void Label::draw(GraphicsContext& gc, const Rect& rect) { drawText(gc, rect); }

void Label::drawText(GraphicsContext& gc, const Rect& rect) {
  if (text_.empty()) return;
  Rect tr = textRectForBounds(rect, lines_);
  TextLayout l(text_, font_, rect.width(), alignment_, lineBreak_, lines_);
  // The highlighted colour applies only while highlighted and only when one is set.
  Color c = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
  // Text taller than the label keeps its top in place and is cut at the bottom.
  double y = l.size().height > rect.height() ? rect.y() + (rect.height() - l.size().height) / 2 : tr.y();
  if (shadowColor_) {
    // The shadow goes inside save/restore so it stays confined to this fill and is off again once
    // the text is drawn.
    gc.save();
    gc.setShadow(shadowOffset_, 0, *shadowColor_);
    l.fill(gc, {rect.x(), y}, c);
    gc.restore();
  } else {
    l.fill(gc, {rect.x(), y}, c);
  }
}

}  // namespace plat
