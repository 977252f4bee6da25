/*
 * Compares blitOver, which draws an Image into a cairo context, with Cairo's own paint of the same
 * picture, pixel for pixel. It also checks that blitOver returns false and leaves the target
 * untouched when the context holds state it cannot reproduce exactly. noise() builds seeded random
 * premultiplied ARGB images, and rowsApart counts the rows where two images differ.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/PixelBlit.h"

using namespace plat;

namespace {

// Premultiplied pixels of every kind: clear, opaque, half-covered edges and,
// where `invalid`, channels above their alpha (which Cairo clamps).
std::shared_ptr<Image> noise(int w, int h, uint32_t seed, bool invalid = false) {
  auto image = Image::create(w, h);
  std::mt19937 random(seed);
  uint8_t* data = image->mutableData();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * image->stride());
    for (int x = 0; x < w; ++x) {
      // Kind 0 is clear, 1 is opaque, and 2 and 3 draw a random alpha, so half-covered pixels are
      // the most common.
      const uint32_t kind = random() % 4;
      const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
      // Valid channels are drawn from 0 to a, which keeps each channel at or below its alpha as
      // premultiplication requires.
      auto channel = [&] { return invalid ? random() % 256 : (a ? random() % (a + 1) : 0); };
      row[x] = a << 24 | channel() << 16 | channel() << 8 | channel();
    }
  }
  // Signals that the pixels were written directly through mutableData, before any drawing reads
  // them.
  image->markDirty();
  return image;
}

// Compares only width * 4 bytes of each row, so stride padding is ignored; both images must have
// the same size.
int rowsApart(const Image& a, const Image& b) {
  int apart = 0;
  for (int y = 0; y < a.height(); ++y)
    apart += std::memcmp(a.data() + y * a.stride(), b.data() + y * b.stride(), size_t(a.width()) * 4) != 0;
  return apart;
}

struct Clip {
  double x, y, w, h;
};

// The picture painted by Cairo, as the compositor painted it before.
void paintWithCairo(Image& target, const Image& picture, int x, int y, double alpha, const std::vector<Clip>& clips) {
  cairo_t* cr = cairo_create(target.surface());
  for (const Clip& c : clips) cairo_rectangle(cr, c.x, c.y, c.w, c.h);
  if (!clips.empty()) cairo_clip(cr);
  cairo_set_source_surface(cr, picture.surface(), x, y);
  // Nearest filtering and no extension mean whole pixels are copied and nothing is painted outside
  // the picture.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
  if (alpha >= 1) cairo_paint(cr);
  else cairo_paint_with_alpha(cr, alpha);
  cairo_destroy(cr);
  // Flushed so the raw bytes read by rowsApart include the paint.
  cairo_surface_flush(target.surface());
}

bool blit(Image& target, const Image& picture, int x, int y, double alpha, const std::vector<Clip>& clips) {
  cairo_t* cr = cairo_create(target.surface());
  for (const Clip& c : clips) cairo_rectangle(cr, c.x, c.y, c.w, c.h);
  if (!clips.empty()) cairo_clip(cr);
  // Uses the same clip set-up as paintWithCairo, so only the drawing call differs between the two.
  const bool drawn = blitOver(cr, picture, x, y, alpha);
  cairo_destroy(cr);
  cairo_surface_flush(target.surface());
  return drawn;
}

}  // namespace

// Every pixel as Cairo's paint gives it: faded or not, clipped, hanging over
// every edge of the target, over a target of every kind of pixel.
TEST(PixelBlitTest, PixelsEqualCairosPaint) {
  struct Case {
    const char* name;
    int x, y;
    double alpha;
    std::vector<Clip> clips;
    bool invalid = false;
  };
  const Case cases[] = {
      {"inside", 7, 5, 1.0, {}},
      {"faded", 7, 5, 0.9, {}},
      {"half", 3, 2, 0.5, {}},
      {"nearly opaque", 7, 5, 0.999, {}},
      {"nearly clear", 7, 5, 0.002, {}},
      {"over the top left", -9, -4, 0.7, {}},
      {"over the bottom right", 60, 40, 1.0, {}},
      {"entirely outside", 200, 5, 1.0, {}},
      {"one clip rectangle", 7, 5, 1.0, {{10, 8, 20, 30}}},
      {"two clip rectangles", 7, 5, 0.6, {{0, 0, 20, 10}, {30, 20, 40, 40}}},
      {"clip reaching past the target", 7, 5, 1.0, {{-50, -50, 500, 500}}},
      {"channels above alpha", 7, 5, 1.0, {}, true},
      {"channels above alpha, faded", 7, 5, 0.4, {}, true},
  };
  // Each image gets the next seed, so every case has different but repeatable pixels.
  uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = noise(37, 29, seed++, c.invalid);
    const auto ground = noise(80, 60, seed++);
    auto expected = ground->copy();
    auto drawn = ground->copy();
    paintWithCairo(*expected, *picture, c.x, c.y, c.alpha, c.clips);
    // blitOver must accept the case and also match Cairo exactly.
    EXPECT_TRUE(blit(*drawn, *picture, c.x, c.y, c.alpha, c.clips));
    EXPECT_EQ(rowsApart(*drawn, *expected), 0);
  }
}

// Where the blit cannot give Cairo's pixels it refuses and draws nothing.
TEST(PixelBlitTest, RefusesWhatItCannotDrawExactly) {
  struct Case {
    const char* name;
    std::vector<Clip> clips;
    std::function<void(cairo_t*)> setUp;
  };
  const Case cases[] = {
      {"a clip with a fractional edge", {{10.5, 8, 20, 30}}, {}},
      {"a curved clip", {}, [](cairo_t* cr) {
         // An arc from 0 to 6.3 radians, slightly more than a full turn, makes a round clip.
         cairo_arc(cr, 20, 20, 10, 0, 6.3);
         cairo_clip(cr);
       }},
      {"another operator", {}, [](cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_ADD); }},
      {"a transform", {}, [](cairo_t* cr) { cairo_translate(cr, 0.5, 0); }},
      {"a group", {}, [](cairo_t* cr) { cairo_push_group(cr); }},
  };
  // One picture serves every case; the ground is regenerated from the same seed each time, so it
  // starts identical.
  const auto picture = noise(37, 29, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ground = noise(80, 60, 8);
    auto drawn = ground->copy();
    cairo_t* cr = cairo_create(drawn->surface());
    for (const Clip& r : c.clips) cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    if (!c.clips.empty()) cairo_clip(cr);
    if (c.setUp) c.setUp(cr);
    EXPECT_FALSE(blitOver(cr, *picture, 7, 5));
    // Only the group case has a pushed group; popping it balances the context before it is
    // destroyed.
    if (cairo_get_group_target(cr) != cairo_get_target(cr)) cairo_pattern_destroy(cairo_pop_group(cr));
    cairo_destroy(cr);
    // A target equal to its ground proves nothing was drawn.
    EXPECT_EQ(rowsApart(*drawn, *ground), 0);
  }
}
