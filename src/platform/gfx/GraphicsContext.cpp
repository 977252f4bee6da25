/*
 * Draws into an Image's Cairo surface in points, since the constructor scales Cairo by the image's
 * scale. Transforms, paths, clips and line settings live in Cairo. Fill and stroke colours, global
 * alpha, blend mode, image filter, shadow and image masks live in a parallel State stack, and save
 * and restore keep it in step with Cairo's own. Fills, strokes, images, gradients and custom draws
 * pass a paint callback to drawWithShadow, which composites it with shadow, masks, alpha and blend
 * mode in one step and then clears the path.
 */
#include "platform/gfx/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Assert.h"

namespace plat {

// Drawing state that Cairo does not keep for us.
struct GraphicsContext::State {
  // Colours are kept here, not set on Cairo, because a pattern colour needs a fresh Cairo pattern
  // each time it paints (see setSource).
  Color fill = Color::black();
  Color stroke = Color::black();
  double alpha = 1.0;
  BlendMode blend = BlendMode::Normal;
  // Read only by drawImage without cap insets; nine-slice drawing always uses CAIRO_FILTER_GOOD.
  cairo_filter_t filter = CAIRO_FILTER_GOOD;
  Size shadowOffset;
  double shadowBlur = 0;
  Color shadowColor = Color::clear();
  // Image masks in device space (already transformed and scaled).
  std::vector<std::pair<std::shared_ptr<Image>, cairo_matrix_t>> masks;
};

namespace {

cairo_operator_t toCairo(BlendMode m) {
  switch (m) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::XOR: return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusDarker: return CAIRO_OPERATOR_DARKEN;  // nearest Cairo has
    case BlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
  }
  // Reached only for a value outside the listed enumerators.
  return CAIRO_OPERATOR_OVER;
}

// Three box blurs of the alpha channel approximate a Gaussian of sigma ~ radius.
void blurAlpha(std::vector<float>& a, int w, int h, int radius) {
  // A radius of 0 or less leaves the alpha unchanged; each pass is a moving average over
  // 2*radius+1 samples, with zeros beyond the edges.
  if (radius <= 0) return;
  std::vector<float> tmp(a.size());
  auto pass = [&](bool horizontal) {
    int len = horizontal ? w : h, lines = horizontal ? h : w;
    for (int l = 0; l < lines; ++l) {
      auto at = [&](int i) -> float& { return horizontal ? a[size_t(l) * w + i] : a[size_t(i) * w + l]; };
      auto out = [&](int i) -> float& { return horizontal ? tmp[size_t(l) * w + i] : tmp[size_t(i) * w + l]; };
      double sum = 0;
      // The window starts as samples -radius..radius around index 0, and samples out of range
      // count as zero, so edges fade: with radius 1 the first output is (a0 + a1) / 3.
      for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < len) ? at(i) : 0;
      for (int i = 0; i < len; ++i) {
        out(i) = static_cast<float>(sum / (2 * radius + 1));
        // The window slides by adding the sample that enters at i+radius+1 and dropping the one at
        // i-radius, so each line costs O(len) whatever the radius.
        int add = i + radius + 1, sub = i - radius;
        if (add < len) sum += at(add);
        if (sub >= 0) sum -= at(sub);
      }
    }
    // After the swap `a` holds this pass's output, and the lambdas, which use both vectors by
    // reference, read it in the next pass.
    a.swap(tmp);
  };
  for (int k = 0; k < 3; ++k) {
    pass(true);
    pass(false);
  }
}

}  // namespace

GraphicsContext::GraphicsContext(std::shared_ptr<Image> target) : target_(std::move(target)) {
  VX_ASSERT(target_ != nullptr, "GraphicsContext: no target image");
  cr_ = cairo_create(target_->surface());
  // User units become points: on a scale-2 image a 10-point line covers 20 pixels.
  cairo_scale(cr_, target_->scale(), target_->scale());
  // The base State pushed here is never popped by restore.
  states_.emplace_back();
}

// The pixel size rounds up and is at least 1: 10.2 x 0 points at scale 2 gives a 21 x 1 image.
GraphicsContext::GraphicsContext(Size size, double scale, bool opaque)
    : GraphicsContext(Image::create(std::max(1, int(std::ceil(size.width * scale))),
                                    std::max(1, int(std::ceil(size.height * scale))), scale)) {
  // An opaque context starts painted black; otherwise the image is left as Image::create made it.
  if (opaque) {
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_paint(cr_);
  }
}

GraphicsContext::~GraphicsContext() { cairo_destroy(cr_); }

std::shared_ptr<Image> GraphicsContext::makeImage() const {
  // Flushing puts pending Cairo drawing into the surface before `copy` reads it.
  cairo_surface_flush(target_->surface());
  return target_->copy();
}

void GraphicsContext::save() {
  cairo_save(cr_);
  // The new State starts as a copy of the current one, so settings changed after save are dropped
  // by the matching restore, as Cairo's are.
  states_.push_back(states_.back());
}

void GraphicsContext::restore() {
  if (states_.size() <= 1) return;  // unbalanced restore: ignored, as the phone's context did
  cairo_restore(cr_);
  states_.pop_back();
}

void GraphicsContext::translate(double x, double y) { cairo_translate(cr_, x, y); }
void GraphicsContext::scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }
void GraphicsContext::rotate(double radians) { cairo_rotate(cr_, radians); }

void GraphicsContext::concat(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

AffineTransform GraphicsContext::transform() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  double s = target_->scale();
  // In points: remove the device scale.
  return {m.xx / s, m.yx / s, m.xy / s, m.yy / s, m.x0 / s, m.y0 / s};
}

void GraphicsContext::setFillColor(const Color& c) { states_.back().fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { states_.back().stroke = c; }
void GraphicsContext::setLineWidth(double w) { cairo_set_line_width(cr_, w); }

void GraphicsContext::setLineCap(LineCap cap) {
  cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                          : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                   : CAIRO_LINE_CAP_BUTT);
}

void GraphicsContext::setLineJoin(LineJoin join) {
  cairo_set_line_join(cr_, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                           : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                     : CAIRO_LINE_JOIN_MITER);
}

void GraphicsContext::setMiterLimit(double limit) { cairo_set_miter_limit(cr_, limit); }

void GraphicsContext::setLineDash(double phase, const std::vector<double>& lengths) {
  // Cairo treats an empty `lengths` as no dash.
  cairo_set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), phase);
}

// Clamped, so setAlpha(1.5) draws fully opaque and takes the direct path in drawWithShadow.
void GraphicsContext::setAlpha(double alpha) { states_.back().alpha = std::clamp(alpha, 0.0, 1.0); }
void GraphicsContext::setBlendMode(BlendMode mode) { states_.back().blend = mode; }

void GraphicsContext::setInterpolationQuality(InterpolationQuality q) {
  // Any quality other than None, Low and High gives CAIRO_FILTER_GOOD, which is also the starting
  // filter.
  states_.back().filter = q == InterpolationQuality::None     ? CAIRO_FILTER_NEAREST
                          : q == InterpolationQuality::Low    ? CAIRO_FILTER_BILINEAR
                          : q == InterpolationQuality::High   ? CAIRO_FILTER_BEST
                                                              : CAIRO_FILTER_GOOD;
}

void GraphicsContext::setShadow(Size offset, double blur, const Color& color) {
  auto& s = states_.back();
  s.shadowOffset = offset;
  // A negative blur counts as 0; the shadow is still drawn when its offset is nonzero and its
  // colour has alpha.
  s.shadowBlur = std::max(0.0, blur);
  s.shadowColor = color;
}

void GraphicsContext::beginPath() { cairo_new_path(cr_); }
void GraphicsContext::moveTo(Point p) { cairo_move_to(cr_, p.x, p.y); }

void GraphicsContext::lineTo(Point p) {
  // With no current point, the line starts the sub-path at `p`, so a path may begin with lineTo.
  if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, p.x, p.y);
  else cairo_line_to(cr_, p.x, p.y);
}

void GraphicsContext::curveTo(Point c1, Point c2, Point e) {
  // With no current point, the curve starts at its first control point.
  if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, c1.x, c1.y);
  cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
}

void GraphicsContext::quadCurveTo(Point c, Point e) {
  double x0, y0;
  if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, c.x, c.y);
  cairo_get_current_point(cr_, &x0, &y0);
  // The quadratic becomes the equal cubic, with controls two thirds of the way from each end
  // towards `c`: from (0,0) via (3,3) to (6,0) gives controls (2,2) and (4,2).
  cairo_curve_to(cr_, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), e.x + 2.0 / 3 * (c.x - e.x),
                 e.y + 2.0 / 3 * (c.y - e.y), e.x, e.y);
}

void GraphicsContext::addArc(Point center, double radius, double a0, double a1, bool clockwise) {
  // On a y-down surface, increasing angles turn clockwise.
  if (clockwise) cairo_arc(cr_, center.x, center.y, radius, a0, a1);
  else cairo_arc_negative(cr_, center.x, center.y, radius, a0, a1);
}

void GraphicsContext::addRect(const Rect& r) { cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height()); }

void GraphicsContext::addEllipseInRect(const Rect& r0) {
  Rect r = r0.standardized();
  // A rectangle with a zero side adds nothing, which also avoids a singular scale below.
  if (r.isEmpty()) return;
  // The unit circle is added under a temporary scale; Cairo keeps path points in device space, so
  // the ellipse survives the restore while the line width and later drawing keep the old matrix.
  cairo_save(cr_);
  cairo_translate(cr_, r.midX(), r.midY());
  cairo_scale(cr_, r.width() / 2, r.height() / 2);
  // A new sub-path keeps the ellipse from being joined to the current point by a line.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::addRoundedRect(const Rect& r0, double radius) {
  Rect r = r0.standardized();
  // The radius is capped at half the shorter side, so a 10 x 4 rect with radius 5 gets corners of
  // radius 2; a radius of zero or less gives a plain rectangle.
  double rad = std::min({radius, r.width() / 2, r.height() / 2});
  if (rad <= 0) {
    addRect(r);
    return;
  }
  cairo_new_sub_path(cr_);
  // The arcs run clockwise from the top right corner, and Cairo draws the straight edges between
  // one arc's end and the next arc's start.
  cairo_arc(cr_, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
  cairo_arc(cr_, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
  cairo_arc(cr_, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
  cairo_arc(cr_, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void GraphicsContext::closePath() { cairo_close_path(cr_); }

bool GraphicsContext::isPathEmpty() const {
  cairo_path_t* p = cairo_copy_path(cr_);
  // Any path element, even a lone moveTo, makes the path count as not empty.
  bool empty = p->num_data == 0;
  cairo_path_destroy(p);
  return empty;
}

// Runs `paint` (which draws with OVER) so that shadow, image masks, global
// alpha and the blend mode all apply, as one compositing step.
void GraphicsContext::drawWithShadow(const std::function<void()>& paint) {
  const State& s = states_.back();
  bool shadow = s.shadowColor.a > 0 && (s.shadowBlur > 0 || s.shadowOffset.width != 0 || s.shadowOffset.height != 0);
  // Without shadow or masks, the paint goes straight to the target under the blend mode, wrapped
  // in a group only when alpha is below 1.
  if (!shadow && s.masks.empty()) {
    cairo_set_operator(cr_, toCairo(s.blend));
    if (s.alpha >= 1.0) {
      paint();
    } else {
      // The group makes overlapping parts of one paint, such as a stroke that crosses itself, take
      // the alpha once rather than twice.
      cairo_push_group(cr_);
      cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
      paint();
      cairo_pop_group_to_source(cr_);
      cairo_set_operator(cr_, toCairo(s.blend));
      cairo_paint_with_alpha(cr_, s.alpha);
    }
    // The paint callbacks keep the path (fill_preserve, stroke_preserve), so it is cleared here
    // once compositing is done.
    cairo_new_path(cr_);
    return;
  }
  // The slow path captures the paint in a group drawn with OVER, builds it up in device pixels as
  // shadow plus drawing, applies each mask, then composites the result once.
  cairo_push_group(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  paint();
  cairo_pattern_t* drawn = cairo_pop_group(cr_);
  cairo_new_path(cr_);
  // The group's pattern matrix places it in the user space it was drawn in;
  // it is painted below in device pixels, where the group lines up as it is.
  cairo_matrix_t deviceSpace;
  cairo_matrix_init_identity(&deviceSpace);
  cairo_pattern_set_matrix(drawn, &deviceSpace);

  // Everything from here is in device pixels.
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  // The layer and shadow surfaces match the target's pixel size, so any part of a shadow that its
  // offset pushes past the target is cut off.
  int w = target_->width(), h = target_->height();
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* lc = cairo_create(layer);
  if (shadow) {
    double sc = target_->scale();
    cairo_surface_t* sh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* sc2 = cairo_create(sh);
    // The offset is in points and is scaled to pixels: an offset of (3, 3) at scale 2 moves the
    // shadow 6 pixels.
    cairo_translate(sc2, s.shadowOffset.width * sc, s.shadowOffset.height * sc);
    cairo_set_source(sc2, drawn);
    cairo_paint(sc2);
    cairo_destroy(sc2);
    cairo_surface_flush(sh);
    std::vector<float> alpha(size_t(w) * h);
    uint8_t* px = cairo_image_surface_get_data(sh);
    int stride = cairo_image_surface_get_stride(sh);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = px[y * stride + x * 4 + 3] / 255.0f;
    // Blur in points becomes a box radius of half its pixel size, rounded: blur 4 at scale 2 gives
    // radius 4, while blur 0.2 at scale 1 rounds to 0 and leaves the shadow sharp.
    blurAlpha(alpha, w, h, static_cast<int>(std::lround(s.shadowBlur * sc / 2)));
    const Color& c = s.shadowColor;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Each pixel gets the shadow colour premultiplied by blurred alpha times the colour's
        // alpha, written as one 32-bit value with alpha in the top byte: alpha 0.5 of opaque red
        // stores 128 as both alpha and red.
        double a = alpha[size_t(y) * w + x] * c.a;
        uint32_t p = (uint32_t(std::lround(a * 255)) << 24) | (uint32_t(std::lround(c.r * a * 255)) << 16) |
                     (uint32_t(std::lround(c.g * a * 255)) << 8) | uint32_t(std::lround(c.b * a * 255));
        std::memcpy(px + y * stride + x * 4, &p, 4);
      }
    // Tells Cairo the pixels were written directly, before the surface is used as a source.
    cairo_surface_mark_dirty(sh);
    cairo_set_source_surface(lc, sh, 0, 0);
    cairo_paint(lc);
    cairo_surface_destroy(sh);
  }
  // The drawing goes over its own shadow within the layer.
  cairo_set_source(lc, drawn);
  cairo_paint(lc);
  cairo_destroy(lc);
  cairo_pattern_destroy(drawn);

  // Apply each image mask in turn.
  for (const auto& [mask, matrix] : s.masks) {
    // Each mask multiplies into a fresh surface, so several masks combine; PAD spreads the mask's
    // edge pixels past its bounds, and the clip from clipToMask limits where that shows.
    cairo_surface_t* next = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* mc = cairo_create(next);
    cairo_set_source_surface(mc, layer, 0, 0);
    cairo_pattern_t* mp = cairo_pattern_create_for_surface(mask->surface());
    cairo_pattern_set_matrix(mp, &matrix);
    cairo_pattern_set_extend(mp, CAIRO_EXTEND_PAD);
    cairo_mask(mc, mp);
    cairo_pattern_destroy(mp);
    cairo_destroy(mc);
    cairo_surface_destroy(layer);
    layer = next;
  }
  // The final paint runs under the identity matrix but inside the current clip, with the state's
  // blend mode and alpha.
  cairo_set_source_surface(cr_, layer, 0, 0);
  cairo_set_operator(cr_, toCairo(s.blend));
  cairo_paint_with_alpha(cr_, s.alpha);
  cairo_surface_destroy(layer);
  // Brings back the user matrix that was set aside for the pixel work.
  cairo_restore(cr_);
}

void GraphicsContext::fillPath(FillRule rule) {
  Color c = states_.back().fill;
  // The fill rule stays set on Cairo for later calls that do not set their own.
  cairo_set_fill_rule(cr_, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  drawWithShadow([&] {
    setSource(cr_, c);
    cairo_fill_preserve(cr_);
  });
}

void GraphicsContext::strokePath() {
  Color c = states_.back().stroke;
  drawWithShadow([&] {
    setSource(cr_, c);
    cairo_stroke_preserve(cr_);
  });
}

void GraphicsContext::fillRect(const Rect& r) {
  // Any pending path is dropped first, so only `r` is filled and no path is left behind.
  cairo_new_path(cr_);
  addRect(r);
  fillPath();
}

void GraphicsContext::strokeRect(const Rect& r) {
  cairo_new_path(cr_);
  addRect(r);
  strokePath();
}

void GraphicsContext::clearRect(const Rect& r) {
  cairo_save(cr_);
  cairo_new_path(cr_);
  addRect(r);
  // CLEAR goes straight to cairo_fill, so shadow, alpha, blend mode and masks do not apply, though
  // the clip does; the restore puts the operator back.
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::clip(FillRule rule) {
  cairo_set_fill_rule(cr_, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  // cairo_clip uses up the current path, and only a restore removes the clip.
  cairo_clip(cr_);
}

void GraphicsContext::clipToRect(const Rect& r) {
  cairo_new_path(cr_);
  addRect(r);
  cairo_clip(cr_);
}

void GraphicsContext::clipToMask(const Rect& rect, const Image& mask) {
  // A mask with no transparency masks by luminance, as the phone's did for
  // grey masks; convert it to an alpha mask once here.
  std::shared_ptr<Image> alphaMask = mask.copy();
  {
    uint8_t* px = alphaMask->mutableData();
    // The mask counts as opaque only when every alpha byte is 255; the scan stops at the first row
    // that has a lower one.
    bool opaque = true;
    for (int y = 0; y < alphaMask->height() && opaque; ++y)
      for (int x = 0; x < alphaMask->width(); ++x)
        if (px[y * alphaMask->stride() + x * 4 + 3] != 255) {
          opaque = false;
          break;
        }
    if (opaque) {
      for (int y = 0; y < alphaMask->height(); ++y)
        for (int x = 0; x < alphaMask->width(); ++x) {
          uint8_t* p = px + y * alphaMask->stride() + x * 4;
          // Grey is taken from bytes 2, 1 and 0 with the usual 0.299/0.587/0.114 weights; writing
          // it to all four bytes keeps the pixel premultiplied, so white shows through fully and
          // black hides.
          uint8_t l = static_cast<uint8_t>((p[2] * 299 + p[1] * 587 + p[0] * 114) / 1000);
          p[0] = p[1] = p[2] = p[3] = l;
        }
      // Needed after writing the bytes directly, so that Cairo reads the new values.
      alphaMask->markDirty();
    }
  }
  // Pattern matrix maps device space to mask pixels.
  cairo_matrix_t userToDevice;
  cairo_get_matrix(cr_, &userToDevice);
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, rect.x(), rect.y());
  cairo_matrix_scale(&m, rect.width() / mask.width(), rect.height() / mask.height());
  // The matrix maps mask pixels onto `rect` and then to device space, and the inverse is what the
  // pattern needs: with rect (10,10,50,50), a 100-pixel mask and device scale 2, mask pixel
  // (100,100) lands on device pixel (120,120).
  cairo_matrix_multiply(&m, &m, &userToDevice);  // mask pixels -> device
  cairo_matrix_invert(&m);
  // The mask applies to every later draw until the restore that pops this State, and any later
  // mask multiplies with it.
  states_.back().masks.emplace_back(alphaMask, m);
  // Clipping to `rect` hides drawing outside it, where PAD would otherwise repeat the mask's edge.
  clipToRect(rect);
}

void GraphicsContext::setSource(cairo_t* cr, const Color& c) {
  if (!c.patternImage) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    return;
  }
  // Pattern colours tile from the origin of the user space, at the image's scale.
  cairo_pattern_t* p = cairo_pattern_create_for_surface(c.patternImage->surface());
  cairo_matrix_t m;
  // The pattern matrix maps user points to image pixels: a scale-2 image 20 pixels wide repeats
  // every 10 points.
  cairo_matrix_init_scale(&m, c.patternImage->scale(), c.patternImage->scale());
  cairo_pattern_set_matrix(p, &m);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_set_source(cr, p);
  // cairo_set_source keeps its own reference, so the pattern can be released here.
  cairo_pattern_destroy(p);
}

void GraphicsContext::drawCustom(const std::function<void(cairo_t*)>& paint) {
  drawWithShadow([&] {
    // The save/restore stops matrix, source and other Cairo settings changed by the callback from
    // reaching later drawing; a path it builds is cleared by drawWithShadow.
    cairo_save(cr_);
    paint(cr_);
    cairo_restore(cr_);
  });
}

namespace {

// Draws the pixel rectangle `src` of `image` into the user rectangle `dst`,
// stretched or tiled (tiles at the image's own scale).
void drawSlice(cairo_t* cr, const Image& image, const Rect& src, const Rect& dst, bool tile) {
  // Slices with no area are skipped, as when the cap insets take up a whole side.
  if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
  cairo_clip(cr);
  cairo_translate(cr, dst.x(), dst.y());
  if (tile) {
    // A tile keeps the image's own scale, each pixel 1/scale points; a stretched slice maps its
    // source pixels exactly onto `dst`.
    cairo_scale(cr, 1.0 / image.scale(), 1.0 / image.scale());
  } else {
    cairo_scale(cr, dst.width() / src.width(), dst.height() / src.height());
  }
  // The sub-surface starts at the slice, so source (0,0) is the slice's corner; PAD repeats its
  // edge pixels instead of fading to transparent at the border.
  cairo_surface_t* sub = cairo_surface_create_for_rectangle(image.surface(), src.x(), src.y(), src.width(), src.height());
  cairo_set_source_surface(cr, sub, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_surface_destroy(sub);
  cairo_restore(cr);
}

}  // namespace

void GraphicsContext::drawImage(const Rect& rect, const Image& image) {
  // A rectangle with a zero side draws nothing.
  if (rect.isEmpty()) return;
  const EdgeInsets& caps = image.capInsets();
  if (caps == EdgeInsets{}) {
    drawWithShadow([&] {
      cairo_save(cr_);
      cairo_translate(cr_, rect.x(), rect.y());
      // The scale maps image pixels onto `rect`: a 40-pixel image in a 20-point rect is scaled by
      // 0.5, which draws a scale-2 image at its point size.
      cairo_scale(cr_, rect.width() / image.width(), rect.height() / image.height());
      cairo_set_source_surface(cr_, image.surface(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr_), states_.back().filter);
      cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
      cairo_new_path(cr_);
      // Filling the image's own rectangle instead of painting keeps the draw inside it, while PAD
      // stops its edges from fading.
      cairo_rectangle(cr_, 0, 0, image.width(), image.height());
      cairo_fill(cr_);
      cairo_restore(cr_);
    });
    return;
  }
  // Nine slices: corners as they are, edges and middle stretched or tiled.
  double s = image.scale();
  // Source cuts are in pixels (inset times scale) and destination cuts in points: a 30-pixel-wide
  // scale-2 image with left and right caps of 5 gives sx 0,10,20,30, and a 100-point rect at x 0
  // gives dx 0,5,95,100.
  double sx[4] = {0, caps.left * s, image.width() - caps.right * s, double(image.width())};
  double sy[4] = {0, caps.top * s, image.height() - caps.bottom * s, double(image.height())};
  double dx[4] = {rect.x(), rect.x() + caps.left, rect.x() + rect.width() - caps.right, rect.x() + rect.width()};
  double dy[4] = {rect.y(), rect.y() + caps.top, rect.y() + rect.height() - caps.bottom, rect.y() + rect.height()};
  bool tile = image.resizingMode() == ImageResizingMode::Tile;
  drawWithShadow([&] {
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // Only the edges and the centre can tile; corners are always stretched, and their pixel
        // and point sizes match at the image's scale.
        bool middle = i == 1 || j == 1;
        drawSlice(cr_, image, Rect(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]),
                  Rect(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]), tile && middle);
      }
  });
}

namespace {
void addStops(cairo_pattern_t* p, const std::vector<GradientStop>& stops) {
  // Stops go to Cairo in the order given, with their locations unchanged.
  for (const auto& s : stops) cairo_pattern_add_color_stop_rgba(p, s.location, s.color.r, s.color.g, s.color.b, s.color.a);
}
}  // namespace

void GraphicsContext::drawLinearGradient(const std::vector<GradientStop>& stops, Point a, Point b, unsigned options) {
  cairo_pattern_t* p = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
  addStops(p, stops);
  // Without the "draws before/after" options the gradient covers only the
  // band between the two ends.
  bool before = options & kGradientDrawsBeforeStartLocation, after = options & kGradientDrawsAfterEndLocation;
  // PAD spreads the end colours over the whole plane, and the clip below then cuts away the sides
  // that are not wanted.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  drawWithShadow([&] {
    cairo_save(cr_);
    if (!before || !after) {
      // When the two ends coincide (len2 is zero), no clip is set and the padded colours cover
      // everything.
      double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      if (len2 > 0) {
        // Clip to the half-planes past each end that are not to be drawn.
        double big = 1e5;
        // The clip is a band between lines through each end, at right angles to a-b and 1e5 points
        // long each way; an end whose option is set is pushed 1e5 points further out. Example: a
        // (0,0), b (10,0) and no options clip to the strip 0 <= x <= 10.
        double nx = -dy, ny = dx;
        double nl = std::sqrt(nx * nx + ny * ny);
        nx = nx / nl * big;
        ny = ny / nl * big;
        double ux = dx / std::sqrt(len2) * big, uy = dy / std::sqrt(len2) * big;
        Point s0 = before ? Point{a.x - ux, a.y - uy} : a;
        Point s1 = after ? Point{b.x + ux, b.y + uy} : b;
        cairo_new_path(cr_);
        cairo_move_to(cr_, s0.x + nx, s0.y + ny);
        cairo_line_to(cr_, s1.x + nx, s1.y + ny);
        cairo_line_to(cr_, s1.x - nx, s1.y - ny);
        cairo_line_to(cr_, s0.x - nx, s0.y - ny);
        cairo_close_path(cr_);
        cairo_clip(cr_);
      }
    }
    cairo_set_source(cr_, p);
    cairo_paint(cr_);
    cairo_restore(cr_);
  });
  // Freed only after drawWithShadow has run the callback, which uses the pattern by reference.
  cairo_pattern_destroy(p);
}

void GraphicsContext::drawRadialGradient(const std::vector<GradientStop>& stops, Point c0, double r0, Point c1,
                                         double r1, unsigned options) {
  cairo_pattern_t* p = cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1);
  addStops(p, stops);
  // Only the after option is read here: with it the end colours pad outward, without it nothing is
  // drawn outside the range between the two circles.
  cairo_pattern_set_extend(p, (options & kGradientDrawsAfterEndLocation) ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  drawWithShadow([&] {
    cairo_set_source(cr_, p);
    cairo_paint(cr_);
  });
  cairo_pattern_destroy(p);
}

}  // namespace plat
