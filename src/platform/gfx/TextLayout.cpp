/*
 * Wraps one PangoLayout, set up once in the constructor from font, width, alignment, wrap and
 * truncation, and answers size, line count and baseline from it. fill and addToPath draw the whole
 * layout from the box origin, or go line by line through eachDrawnLine when setDrawnLines has set
 * a limit below the line count. Both shift by boxShift when no width was given. measure builds a
 * temporary layout and rounds its size to whole points and whole lines.
 */
#include "platform/gfx/TextLayout.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "platform/gfx/FontLibrary.h"
#include "platform/gfx/GraphicsContext.h"

namespace plat {

TextLayout::TextLayout(const std::string& text, const Font& font, double width, TextAlignment alignment,
                       LineBreakMode mode, int maxLines)
    : width_(width) {
  // pango_layout_new takes its own reference to the context, so the local one is released at once;
  // the font description is likewise freed once set.
  PangoContext* ctx = FontLibrary::makeContext();
  layout_ = pango_layout_new(ctx);
  g_object_unref(ctx);
  PangoFontDescription* d = font.makeDescription();
  pango_layout_set_font_description(layout_, d);
  pango_font_description_free(d);
  pango_layout_set_text(layout_, text.c_str(), static_cast<int>(text.size()));
  if (width > 0) pango_layout_set_width(layout_, static_cast<int>(std::lround(width * PANGO_SCALE)));
  // Every mode but CharWrap, including Clip and the truncations, breaks at words and splits a word
  // only when it alone overflows the width.
  pango_layout_set_wrap(layout_, mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  PangoAlignment a = PANGO_ALIGN_LEFT;
  if (alignment == TextAlignment::Center) a = PANGO_ALIGN_CENTER;
  if (alignment == TextAlignment::Right) a = PANGO_ALIGN_RIGHT;
  pango_layout_set_alignment(layout_, a);
  pango_layout_set_justify(layout_, alignment == TextAlignment::Justified);
  PangoEllipsizeMode e = PANGO_ELLIPSIZE_NONE;
  if (mode == LineBreakMode::TruncateHead) e = PANGO_ELLIPSIZE_START;
  if (mode == LineBreakMode::TruncateTail) e = PANGO_ELLIPSIZE_END;
  if (mode == LineBreakMode::TruncateMiddle) e = PANGO_ELLIPSIZE_MIDDLE;
  // Pango ellipsizes every paragraph to one line unless a line limit is set,
  // so truncation only applies with one.
  if (width > 0 && maxLines > 0) {
    // With a limit, even WordWrap, CharWrap and Clip ellipsize the last kept line at its end; a
    // negative height counts lines rather than Pango units.
    pango_layout_set_ellipsize(layout_, e == PANGO_ELLIPSIZE_NONE ? PANGO_ELLIPSIZE_END : e);
    pango_layout_set_height(layout_, -maxLines);
  }
}

TextLayout::~TextLayout() { g_object_unref(layout_); }

Size TextLayout::size() const {
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

int TextLayout::lineCount() const { return pango_layout_get_line_count(layout_); }

double TextLayout::firstBaseline() const { return pango_layout_get_baseline(layout_) / double(PANGO_SCALE); }

namespace {
// With a width set, Pango aligns lines inside it; the box's x starts there.
double boxShift(PangoLayout* l, double width) {
  if (width > 0) return 0;
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  // The logical box can start at a nonzero x; shifting by -x puts its left edge at the origin.
  return -logical.x / double(PANGO_SCALE);
}
}  // namespace

void TextLayout::eachDrawnLine(cairo_t* cr, Point origin, void (*line)(cairo_t*, PangoLayoutLine*)) const {
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  int index = 0;
  do {
    // The count is checked before each line is drawn, so exactly drawnLines_ lines are visited
    // when the layout has more.
    if (index++ >= drawnLines_) break;
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    // Each line's own logical x carries its alignment within the width; its baseline comes from
    // the iterator, measured from the layout top.
    double x = origin.x + boxShift(layout_, width_) + logical.x / double(PANGO_SCALE);
    double y = origin.y + pango_layout_iter_get_baseline(it) / double(PANGO_SCALE);
    cairo_move_to(cr, x, y);
    line(cr, pango_layout_iter_get_line_readonly(it));
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
}

void TextLayout::fill(GraphicsContext& gc, Point origin, const Color& color) const {
  gc.drawCustom([&](cairo_t* cr) {
    GraphicsContext::setSource(cr, color);
    // Line by line only when the limit actually cuts lines; otherwise one call draws the whole
    // layout with its top left at the current point.
    if (drawnLines_ > 0 && drawnLines_ < lineCount()) {
      eachDrawnLine(cr, origin, pango_cairo_show_layout_line);
      return;
    }
    cairo_move_to(cr, origin.x + boxShift(layout_, width_), origin.y);
    pango_cairo_show_layout(cr, layout_);
  });
}

void TextLayout::addToPath(GraphicsContext& gc, Point origin) const {
  cairo_t* cr = gc.cairo();
  if (drawnLines_ > 0 && drawnLines_ < lineCount()) {
    eachDrawnLine(cr, origin, pango_cairo_layout_line_path);
    return;
  }
  cairo_move_to(cr, origin.x + boxShift(layout_, width_), origin.y);
  pango_cairo_layout_path(cr, layout_);
}

Size TextLayout::measure(const std::string& text, const Font& font, Size bounds, LineBreakMode mode) {
  TextLayout l(text, font, bounds.width, TextAlignment::Left, mode);
  Size s = l.size();
  // Width rounds up but never past a positive bound: 40.3 wide in a 40 bound gives 40; with no
  // bound, s.width + 1 never wins.
  s.width = std::min(std::ceil(s.width), bounds.width > 0 ? bounds.width : s.width + 1);
  s.height = std::ceil(s.height);
  if (bounds.height > 0 && s.height > bounds.height) {
    // Whole lines only, as the phone measures.
    double line = s.height / std::max(1, l.lineCount());
    s.height = std::max(line, std::floor(bounds.height / line) * line);
    s.height = std::ceil(s.height);
  }
  return s;
}

}  // namespace plat
