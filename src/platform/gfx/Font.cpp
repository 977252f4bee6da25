/*
 * Turns a Font into a Pango description with an absolute size, and reads its ascent and descent
 * through a fresh FontLibrary context, so the metrics come from the bundle's faces at 72 dpi.
 */
#include "platform/gfx/Font.h"

#include <pango/pangocairo.h>

#include "platform/gfx/FontLibrary.h"

namespace plat {

Font::Font(std::string name, double pointSize) : name_(std::move(name)), size_(pointSize) {}

PangoFontDescription* Font::makeDescription() const {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, name_.c_str());
  // The size is absolute and in Pango units: 17 points becomes 17 * PANGO_SCALE, which is 17
  // device units in the library's 72 dpi context.
  pango_font_description_set_absolute_size(d, size_ * PANGO_SCALE);
  return d;
}

namespace {

struct Metrics {
  double ascent, descent;
};

// Each call builds and frees its own context, description and metrics, so every accessor pays for
// a full lookup and nothing is cached.
Metrics metricsOf(const Font& f) {
  PangoContext* ctx = FontLibrary::makeContext();
  PangoFontDescription* d = f.makeDescription();
  PangoFontMetrics* m = pango_context_get_metrics(ctx, d, nullptr);
  Metrics r{pango_font_metrics_get_ascent(m) / double(PANGO_SCALE), pango_font_metrics_get_descent(m) / double(PANGO_SCALE)};
  pango_font_metrics_unref(m);
  pango_font_description_free(d);
  g_object_unref(ctx);
  return r;
}

}  // namespace

double Font::ascender() const { return metricsOf(*this).ascent; }
// Pango's descent is positive below the baseline; negating it gives the negative value the header
// promises, while lineHeight adds the positive one.
double Font::descender() const { return -metricsOf(*this).descent; }
double Font::lineHeight() const {
  Metrics m = metricsOf(*this);
  return m.ascent + m.descent;
}

}  // namespace plat
