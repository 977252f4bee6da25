#pragma once
// One block of text laid out with Pango in a font, optionally wrapped to a
// width and limited to a number of lines: measured, filled, or turned into
// glyph outlines in the current path (for stroked text). Units are points.

#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;
typedef struct _cairo cairo_t;

namespace plat {

class GraphicsContext;

// Values as the phone numbers them.
enum class TextAlignment : int { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class LineBreakMode : int { WordWrap = 0, CharWrap = 1, Clip = 2, TruncateHead = 3, TruncateTail = 4, TruncateMiddle = 5 };

class TextLayout {
 public:
  // `width` <= 0 means unlimited (one line per paragraph); `maxLines` 0 means any number.
  TextLayout(const std::string& text, const Font& font, double width = 0, TextAlignment alignment = TextAlignment::Left,
             LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // The size the text occupies (widths of the inked lines, full line heights).
  Size size() const;
  int lineCount() const;
  // Baseline of the first line below the top of the layout box.
  double firstBaseline() const;

  // Limits fill() and addToPath() to the first `lines` lines (0: all); the
  // layout and its measures are unchanged.
  void setDrawnLines(int lines) { drawnLines_ = lines; }

  // Fills the glyphs with `color`, the layout box's top left at `origin`.
  void fill(GraphicsContext& gc, Point origin, const Color& color) const;
  // Appends the glyph outlines to the context's current path.
  void addToPath(GraphicsContext& gc, Point origin) const;

  // Size of `text` in `font` constrained to `bounds` (the phone's sizeWithFont:constrainedToSize:lineBreakMode:).
  static Size measure(const std::string& text, const Font& font, Size bounds, LineBreakMode mode = LineBreakMode::WordWrap);

 private:
  // Moves to each drawn line's baseline in turn and calls `line` there.
  void eachDrawnLine(cairo_t* cr, Point origin, void (*line)(cairo_t*, PangoLayoutLine*)) const;
  PangoLayout* layout_;
  double width_;
  int drawnLines_ = 0;
};

}  // namespace plat
