#pragma once
// A view showing text in one font and colour: alignment, line-break mode,
// number of lines (0 for any), an optional shadow; the text is centred
// vertically in the bounds. Subclasses may draw the text themselves by
// overriding `drawText`.

#include <string>

#include "platform/gfx/Font.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/View.h"

namespace plat {

class Label : public View {
 public:
  explicit Label(const Rect& frame = Rect());

  const std::string& text() const { return text_; }
  // The phone tells a nil text from an empty one; `hasText` is false for nil.
  void setText(const std::string& t);
  void clearText();
  bool hasText() const { return hasText_; }
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode m);
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n);
  const std::optional<Color>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> c);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; setNeedsDisplay(); }
  const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> c) { highlightedTextColor_ = std::move(c); setNeedsDisplay(); }

  Size sizeThatFits(Size size) const override;
  // Where the text goes in `bounds`, for at most `lines` lines.
  Rect textRectForBounds(const Rect& bounds, int lines) const;
  void draw(GraphicsContext& gc, const Rect& rect) override;
  virtual void drawText(GraphicsContext& gc, const Rect& rect);

 private:
  std::string text_;
  bool hasText_ = false;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
  int lines_ = 1;
  std::optional<Color> shadowColor_;
  Size shadowOffset_{0, -1};
  bool highlighted_ = false;
  std::optional<Color> highlightedTextColor_;
};

}  // namespace plat
