/*
 * Shared drawing helpers for the shell's pictures: writeImage renders a Draw callback once per
 * scale and saves each result as a PNG, while the other helpers add paths or paint into a context
 * the caller supplies.
 */
#include "ArtworkCanvas.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "platform/gfx/TextLayout.h"

namespace artwork {

bool writeImage(const std::string& dir, const std::string& name, plat::Size size, const Draw& draw) {
  // Each scale gets a fresh context; a failure at scale 1 returns before the @2x file is tried.
  for (int scale : {1, 2}) {
    plat::GraphicsContext gc(size, scale);
    draw(gc, size);
    std::string path = dir + "/" + name + (scale == 2 ? "@2x.png" : ".png");
    if (auto saved = gc.makeImage()->savePNG(path); !saved.ok()) {
      std::fprintf(stderr, "artwork: cannot write %s: %s\n", path.c_str(), saved.error().description().c_str());
      return false;
    }
  }
  return true;
}

void addStar(plat::GraphicsContext& gc, plat::Point c, double r, double ri) {
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, starting straight up, with even indices on the outer radius and
    // odd ones on the inner, give five tips. No new path is begun, so callers call beginPath
    // first.
    double a = -M_PI / 2 + i * M_PI / 5;
    double rr = i % 2 ? ri : r;
    plat::Point p{c.x + rr * std::cos(a), c.y + rr * std::sin(a)};
    if (i == 0) gc.moveTo(p);
    else gc.lineTo(p);
  }
  gc.closePath();
}

void drawCenteredText(plat::GraphicsContext& gc, const std::string& text, plat::Point c, double size,
                      const plat::Color& fill, const plat::Color& outline, double outlineWidth) {
  cairo_t* cr = gc.cairo();
  // save and restore keep the font, colour and line settings out of the caller's context.
  cairo_save(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_new_path(cr);
  // Centres the ink box, not the baseline: a width of 20 and an x_bearing of 1 start the text at
  // c.x - 11.
  cairo_move_to(cr, c.x - ext.width / 2 - ext.x_bearing, c.y - ext.height / 2 - ext.y_bearing);
  cairo_text_path(cr, text.c_str());
  if (outlineWidth > 0) {
    cairo_set_source_rgba(cr, outline.r, outline.g, outline.b, outline.a);
    cairo_set_line_width(cr, outlineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The path is kept so the fill that follows covers the stroke's inner half and only its outer
    // half shows.
    cairo_stroke_preserve(cr);
  }
  cairo_set_source_rgba(cr, fill.r, fill.g, fill.b, fill.a);
  cairo_fill(cr);
  cairo_restore(cr);
}

void drawOutlinedTitle(plat::GraphicsContext& gc, const std::string& text, plat::Point c, double size,
                       const plat::Color& fill, const plat::Color& outline, double outlineWidth) {
  plat::TextLayout layout(text, plat::Font("DoctorSoosBold", size));
  const plat::Size box = layout.size();
  const plat::Point origin{c.x - box.width / 2, c.y - box.height / 2};
  if (outlineWidth > 0) {
    gc.save();
    gc.setStrokeColor(outline);
    gc.setLineWidth(outlineWidth);
    gc.setLineJoin(plat::LineJoin::Round);
    gc.beginPath();
    layout.addToPath(gc, origin);
    gc.strokePath();
    gc.restore();
  }
  layout.fill(gc, origin, fill);
}

void roundButton(plat::GraphicsContext& gc, plat::Size s) {
  plat::Rect r(2, 2, s.width - 4, s.height - 4);
  // The shadow falls from the white disc only and is cleared before the gradient, which is clipped
  // to a disc inset 4, leaving a white rim.
  gc.setShadow({0, 1.5}, 2, plat::Color::black().withAlpha(0.4));
  gc.setFillColor(plat::Color::white());
  gc.beginPath();
  gc.addEllipseInRect(r);
  gc.fillPath();
  gc.setShadow({0, 0}, 0, plat::Color::clear());
  gc.save();
  gc.beginPath();
  gc.addEllipseInRect(r.insetBy(4, 4));
  gc.clip();
  gc.drawLinearGradient({{0, plat::Color::rgb(40, 96, 150)}, {1, kNavy}}, {0, 0}, {0, s.height});
  gc.restore();
}

}  // namespace artwork
