#include "platform/ui/Compositor.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerDamage.h"
#include "platform/ui/PixelBlit.h"
#include "platform/ui/ScaledImageCache.h"
#include "platform/ui/View.h"

namespace plat {

namespace {

void setMatrix(cairo_t* cr, const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr, &m);
}

void roundedRect(cairo_t* cr, const Rect& r, double radius) {
  cairo_new_path(cr);
  if (radius <= 0) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  double x0 = r.x(), y0 = r.y(), x1 = r.x() + r.width(), y1 = r.y() + r.height();
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Where an image of `size` points goes in `b` for a gravity.
Rect placeContents(ContentsGravity g, Size size, const Rect& b) {
  double w = size.width, h = size.height;
  switch (g) {
    case ContentsGravity::Resize: return b;
    case ContentsGravity::ResizeAspect:
    case ContentsGravity::ResizeAspectFill: {
      if (w <= 0 || h <= 0) return b;
      double sx = b.width() / w, sy = b.height() / h;
      double s = g == ContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
      return Rect(b.midX() - w * s / 2, b.midY() - h * s / 2, w * s, h * s);
    }
    default: break;
  }
  double x = b.midX() - w / 2, y = b.midY() - h / 2;
  if (g == ContentsGravity::Left || g == ContentsGravity::TopLeft || g == ContentsGravity::BottomLeft) x = b.x();
  if (g == ContentsGravity::Right || g == ContentsGravity::TopRight || g == ContentsGravity::BottomRight)
    x = b.x() + b.width() - w;
  if (g == ContentsGravity::Top || g == ContentsGravity::TopLeft || g == ContentsGravity::TopRight) y = b.y();
  if (g == ContentsGravity::Bottom || g == ContentsGravity::BottomLeft || g == ContentsGravity::BottomRight)
    y = b.y() + b.height() - h;
  return Rect(x, y, w, h);
}

// Draws `image` into `dst` with `alpha`. Pixel-aligned copies take Cairo's
// fast path. A picture scaled but not turned is drawn from a copy resampled
// to its whole-pixel size on screen (made once, see ScaledImageCache) with
// the nearest filter at a whole-pixel position, as is a picture at 1:1 at a
// fractional position: a moving or breathing sprite costs a blit, not a
// bilinear resampling per frame. Anything turned is sampled bilinearly (the
// "good" filter's box convolution costs several times more per frame).
void paintImage(cairo_t* cr, const std::shared_ptr<Image>& image, const Rect& dst, double alpha = 1.0) {
  // Written so that a NaN anywhere leaves the picture out: a NaN scale would
  // put the whole frame's drawing context in error.
  const bool drawable = dst.width() > 0 && dst.height() > 0 && std::isfinite(dst.x() + dst.y() + dst.width() + dst.height());
  if (!image || !drawable || image->width() <= 0 || image->height() <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, dst.x(), dst.y());
  cairo_scale(cr, dst.width() / image->width(), dst.height() / image->height());
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
  const bool upright = std::fabs(m.xy) < 1e-9 && std::fabs(m.yx) < 1e-9 && m.xx > 0 && m.yy > 0;
  const bool aligned = upright && std::fabs(m.xx - 1) < 1e-6 && std::fabs(m.yy - 1) < 1e-6 && whole(m.x0) && whole(m.y0);
  // Whole pixels within reach of an int: drawn by our own blit where the
  // clip allows (see PixelBlit), the same pixels without Cairo's set-up.
  const bool placeable = std::fabs(m.x0) < 1e9 && std::fabs(m.y0) < 1e9;
  if (upright && aligned && placeable) {
    cairo_identity_matrix(cr);
    if (blitOver(cr, *image, int(std::lround(m.x0)), int(std::lround(m.y0)), alpha)) {
      cairo_restore(cr);
      return;
    }
    cairo_set_matrix(cr, &m);
  }
  if (upright && !aligned) {
    // A size beyond an int is beyond any surface: the cache refuses it.
    auto pixels = [](double v) { return static_cast<int>(std::min(std::round(v), double(INT_MAX))); };
    const int width = pixels(image->width() * m.xx);
    const int height = pixels(image->height() * m.yy);
    if (width <= 0 || height <= 0) {
      cairo_restore(cr);
      return;
    }
    auto source = (width == image->width() && height == image->height())
                      ? image
                      : ScaledImageCache::shared().scaled(image, width, height);
    if (!source) {  // no surface of that size: the picture is left out
      cairo_restore(cr);
      return;
    }
    cairo_identity_matrix(cr);
    if (placeable && blitOver(cr, *source, int(std::lround(m.x0)), int(std::lround(m.y0)), alpha)) {
      cairo_restore(cr);
      return;
    }
    cairo_set_source_surface(cr, source->surface(), std::round(m.x0), std::round(m.y0));
  } else {
    cairo_set_source_surface(cr, image->surface(), 0, 0);
  }
  cairo_pattern_set_filter(cairo_get_source(cr), upright ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  // No extend: the image bounds itself, and its scaled edges fade out in the
  // sampling, with no coverage mask to rasterise.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
  if (alpha >= 1) cairo_paint(cr);
  else cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// Sublayers in drawing order: by z position, in order among equals.
std::vector<Layer*> drawingOrder(const Layer& layer) {
  std::vector<Layer*> subs;
  subs.reserve(layer.sublayers().size());
  for (const auto& l : layer.sublayers()) subs.push_back(l.get());
  const auto byZ = [](Layer* x, Layer* y) { return x->zPosition() < y->zPosition(); };
  // Mostly all at one z: already in order, without the sort's buffer.
  if (!std::is_sorted(subs.begin(), subs.end(), byZ)) std::stable_sort(subs.begin(), subs.end(), byZ);
  return subs;
}

// The part of a layer's body under its sublayers: clip, background, contents.
void drawUnderSublayers(cairo_t* cr, Layer& layer, const LayerState& s) {
  const Rect& b = s.bounds;
  if (layer.masksToBounds()) {
    roundedRect(cr, b, s.cornerRadius);
    cairo_clip(cr);
  }
  if (s.backgroundColor.isPattern() || s.backgroundColor.a > 0) {
    roundedRect(cr, b, s.cornerRadius);
    GraphicsContext::setSource(cr, s.backgroundColor);
    cairo_fill(cr);
  }
  if (const auto& img = layer.contents()) paintImage(cr, img, placeContents(layer.contentsGravity(), img->size(), b));
  if (const auto& backing = layer.displayIfNeeded()) paintImage(cr, backing, b);
}

void drawBody(cairo_t* cr, Layer& layer, const LayerState& s, double time) {
  const Rect& b = s.bounds;
  drawUnderSublayers(cr, layer, s);
  for (Layer* sub : drawingOrder(layer)) Compositor::drawLayer(cr, *sub, time);
  if (s.borderWidth > 0 && s.borderColor.a > 0) {
    Rect in = b.insetBy(s.borderWidth / 2, s.borderWidth / 2);
    roundedRect(cr, in, std::max(0.0, s.cornerRadius - s.borderWidth / 2));
    GraphicsContext::setSource(cr, s.borderColor);
    cairo_set_line_width(cr, s.borderWidth);
    cairo_stroke(cr);
  }
}

}  // namespace

void Compositor::drawLayer(cairo_t* cr, Layer& layer, double time) {
  if (layer.isHidden()) return;
  LayerState s = layer.presentationAt(time);
  if (s.opacity <= 0) return;
  AffineTransform t = s.toSuperlayer();
  // A layer turned edge-on (or singular) shows nothing.
  if (std::fabs(t.a * t.d - t.b * t.c) < 1e-12) return;
  if (!layer.isDoubleSided() && t.a * t.d - t.b * t.c < 0) return;
  cairo_save(cr);
  setMatrix(cr, t);
  if (auto fade = layer.transitionAt(time)) {
    // Old picture fading out under the new content fading in.
    cairo_push_group(cr);
    if (fade->from) paintImage(cr, fade->from, s.bounds, 1 - fade->progress);
    cairo_push_group(cr);
    drawBody(cr, layer, s, time);
    cairo_pop_group_to_source(cr);
    // Added, not laid over: old x (1 - p) + new x p.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_paint_with_alpha(cr, fade->progress);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, std::min(1.0, s.opacity));
    cairo_restore(cr);
    return;
  }
  bool group = s.opacity < 1 || layer.mask();
  if (group && !layer.mask() && layer.sublayers().empty() && s.borderWidth <= 0 && !layer.drawsContent() &&
      !(layer.contents() && (s.backgroundColor.a > 0 || s.backgroundColor.isPattern()))) {
    // One thing to draw: fade it directly instead of through a group.
    if (const auto& img = layer.contents()) {
      if (layer.masksToBounds()) {
        roundedRect(cr, s.bounds, s.cornerRadius);
        cairo_clip(cr);
      }
      paintImage(cr, img, placeContents(layer.contentsGravity(), img->size(), s.bounds), s.opacity);
    } else if (s.backgroundColor.a > 0 || s.backgroundColor.isPattern()) {
      roundedRect(cr, s.bounds, s.cornerRadius);
      GraphicsContext::setSource(cr, s.backgroundColor);
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, s.opacity);
    }
    cairo_restore(cr);
    return;
  }
  if (group && (layer.sublayers().empty() || layer.masksToBounds())) {
    // Nothing reaches outside the bounds: keep the group's surface that small.
    roundedRect(cr, s.bounds, 0);
    cairo_clip(cr);
  }
  if (!group) {
    drawBody(cr, layer, s, time);
    cairo_restore(cr);
    return;
  }
  cairo_push_group(cr);
  drawBody(cr, layer, s, time);
  cairo_pattern_t* content = cairo_pop_group(cr);
  if (layer.mask()) {
    cairo_push_group(cr);
    drawLayer(cr, *layer.mask(), time);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_push_group(cr);
    cairo_set_source(cr, content);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_pattern_destroy(content);
    content = cairo_pop_group(cr);
  }
  cairo_set_source(cr, content);
  cairo_paint_with_alpha(cr, std::min(1.0, s.opacity));
  cairo_pattern_destroy(content);
  cairo_restore(cr);
}

void Compositor::drawContents(cairo_t* cr, Layer& layer, double time) {
  if (layer.isHidden()) return;
  LayerState s = layer.presentationAt(time);
  if (s.opacity <= 0) return;
  cairo_save(cr);
  if (s.opacity < 1) cairo_push_group(cr);
  drawBody(cr, layer, s, time);
  if (s.opacity < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, s.opacity);
  }
  cairo_restore(cr);
}

std::shared_ptr<Image> Compositor::snapshot(Layer& layer, double time) {
  LayerState s = layer.presentationAt(time);
  double sc = layer.contentsScale();
  int w = int(std::ceil(s.bounds.width() * sc)), h = int(std::ceil(s.bounds.height() * sc));
  if (w <= 0 || h <= 0) return nullptr;
  auto img = Image::create(w, h, sc);
  cairo_t* cr = cairo_create(img->surface());
  cairo_scale(cr, sc, sc);
  cairo_translate(cr, -s.bounds.x(), -s.bounds.y());
  drawBody(cr, layer, s, time);
  cairo_destroy(cr);
  cairo_surface_flush(img->surface());
  return img;
}

Compositor::Compositor(Size points, double scale)
    : frame_(Image::create(static_cast<int>(std::lround(points.width * scale)),
                           static_cast<int>(std::lround(points.height * scale)), scale)) {}

bool Compositor::animatesAt(const Layer& root, double time) {
  if (root.isHidden()) return false;
  if (root.hasAnimationRunningAt(time)) return true;
  if (root.mask() && animatesAt(*root.mask(), time)) return true;
  for (const auto& sub : root.sublayers())
    if (animatesAt(*sub, time)) return true;
  return false;
}

Rect Compositor::contentsRectIn(const Layer& root, const Layer& layer, double time) {
  LayerState s = layer.presentationAt(time);
  Rect shown = s.bounds;
  if (const auto& img = layer.contents(); img && !layer.masksToBounds())
    shown = shown.unionWith(placeContents(layer.contentsGravity(), img->size(), s.bounds));
  AffineTransform t;
  for (const Layer* l = &layer; l; l = l->superlayer()) {
    t = t.concat(l == &layer ? s.toSuperlayer() : l->presentationAt(time).toSuperlayer());
    if (l == &root) return t.apply(shown);
  }
  return Rect();
}

namespace {

// Where `layer` itself is drawn as `s`: its bounds and its placed contents
// (a mask or clip only makes the drawing smaller), in its superlayer's space.
Rect ownRect(const Layer& layer, const LayerState& s) {
  Rect shown = s.bounds;
  if (const auto& img = layer.contents()) shown = shown.unionWith(placeContents(layer.contentsGravity(), img->size(), s.bounds));
  return shown;
}

// Adds the places of `layer` and of each of its shown sublayers at both
// times, each layer on its own; `fromRoot` and `toRoot` map its superlayer's
// coordinates into the root's superlayer's at each time.
void addSubtreePlaces(const Layer& layer, const AffineTransform& fromRoot, const AffineTransform& toRoot, double from,
                      double to, DamageRects& out) {
  const LayerState a = layer.presentationAt(from), b = layer.presentationAt(to);
  const AffineTransform ta = a.toSuperlayer().concat(fromRoot), tb = b.toSuperlayer().concat(toRoot);
  out.add(ta.apply(ownRect(layer, a)));
  out.add(tb.apply(ownRect(layer, b)));
  for (const auto& sub : layer.sublayers())
    if (!sub->isHidden()) addSubtreePlaces(*sub, ta, tb, from, to, out);
}

// The map from `layer`'s superlayer's coordinates to `root`'s superlayer's at `time`.
AffineTransform superlayerToRoot(const Layer& root, const Layer& layer, double time) {
  AffineTransform t;
  if (&layer == &root) return t;
  for (const Layer* l = layer.superlayer(); l; l = l->superlayer()) {
    t = t.concat(l->presentationAt(time).toSuperlayer());
    if (l == &root) break;
  }
  return t;
}

void addSubtreePlaces(const Layer& root, const Layer& layer, double from, double to, DamageRects& out) {
  addSubtreePlaces(layer, superlayerToRoot(root, layer, from), superlayerToRoot(root, layer, to), from, to, out);
}

void collectAnimated(const Layer& root, const Layer& layer, double from, double to, DamageRects& out) {
  if (layer.isHidden()) return;
  if (!layer.hasAnimations()) {
    // Shown as its model at both times: only its sublayers and mask may move.
    if (layer.opacity() <= 0) return;
  } else {
    const LayerState a = layer.presentationAt(from), b = layer.presentationAt(to);
    if (a.opacity <= 0 && b.opacity <= 0) return;  // not drawn at either time
    const bool fading = layer.transitionAt(from) || layer.transitionAt(to);
    if (layer.hasAnimationRunningAt(from) && (fading || !(a == b))) {
      addSubtreePlaces(root, layer, from, to, out);
      return;  // its subtree is in the rectangles
    }
  }
  if (layer.mask()) {
    // A moving mask changes what shows of its layer: the layer's place, then.
    DamageRects masked;
    collectAnimated(*layer.mask(), *layer.mask(), from, to, masked);
    if (!masked.empty()) {
      addSubtreePlaces(root, layer, from, to, out);
      return;
    }
  }
  for (const auto& sub : layer.sublayers()) collectAnimated(root, *sub, from, to, out);
}

}  // namespace

DamageRects Compositor::animatedRectsBetween(const Layer& root, double from, double to) {
  DamageRects out;
  collectAnimated(root, root, from, to, out);
  return out;
}

Rect Compositor::pixelRectOf(const Rect& points) const {
  // One pixel more on each side: pictures drawn upright are snapped to whole
  // pixels (see paintImage), which may put them up to a pixel off the exact
  // rectangle.
  const double sc = frame_->scale();
  const double x0 = std::clamp(std::floor(points.minX() * sc) - 1, 0.0, double(frame_->width()));
  const double y0 = std::clamp(std::floor(points.minY() * sc) - 1, 0.0, double(frame_->height()));
  const double x1 = std::clamp(std::ceil(points.maxX() * sc) + 1, 0.0, double(frame_->width()));
  const double y1 = std::clamp(std::ceil(points.maxY() * sc) + 1, 0.0, double(frame_->height()));
  // A NaN anywhere makes the clamps give NaN: the whole frame then.
  if (!(x1 >= x0 && y1 >= y0)) return Rect(0, 0, frame_->width(), frame_->height());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

const std::shared_ptr<Image>& Compositor::render(Layer& root, double time, const std::optional<Rect>& clip) {
  return clip ? render(root, time, std::vector<Rect>{*clip}) : render(root, time, std::vector<Rect>{});
}

const std::shared_ptr<Image>& Compositor::render(Layer& root, double time, const std::vector<Rect>& clip) {
  cairo_t* cr = cairo_create(frame_->surface());
  if (!clip.empty()) {
    // In whole device pixels, so the edge pixels are drawn afresh, not blended.
    for (const Rect& points : clip) {
      const Rect px = pixelRectOf(points);
      cairo_rectangle(cr, px.x(), px.y(), px.width(), px.height());
    }
    cairo_clip(cr);
  }
  // An opaque plain root that covers the frame paints every pixel itself;
  // otherwise the frame starts black, as the screen does.
  LayerState rs = root.presentationAt(time);
  Rect covered = rs.toSuperlayer().apply(rs.bounds);
  bool opaqueRoot = !root.isHidden() && rs.opacity >= 1 && rs.backgroundColor.a >= 1 && !rs.backgroundColor.isPattern() &&
                    rs.transform.isIdentity() && rs.cornerRadius <= 0 && covered.minX() <= 0 && covered.minY() <= 0 &&
                    covered.maxX() * frame_->scale() >= frame_->width() &&
                    covered.maxY() * frame_->scale() >= frame_->height();
  const BackdropPath path = stillBottom(root, time);
  const uint64_t generation = LayerDamage::shared().generation();
  bool fromBackdrop = !path.empty() && backdrop_ && backdropPath_ == path && backdropGeneration_ == generation;
  // A backdrop is made once nothing changed for a frame: made on every
  // frame of a screen that keeps changing, it would only add a copy.
  if (!path.empty() && !fromBackdrop && generation == lastGeneration_ && &root == lastRoot_) {
    drawBackdrop(path, opaqueRoot, time);
    fromBackdrop = true;
  }
  lastGeneration_ = generation;
  lastRoot_ = &root;
  if (fromBackdrop) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, backdrop_->surface(), 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, frame_->scale(), frame_->scale());
    drawAboveBackdrop(cr, path, 0, time);
  } else {
    if (!opaqueRoot) {
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    cairo_scale(cr, frame_->scale(), frame_->scale());
    drawLayer(cr, root, time);
  }
  cairo_destroy(cr);
  cairo_surface_flush(frame_->surface());
  return frame_;
}

namespace {

// Whether a layer is drawn plainly, straight into its superlayer's drawing
// (not faded, masked, bordered, moving itself or turned over; clipping to
// its bounds is redone above the backdrop), so that what lies under its
// first moving sublayer can be kept apart.
bool drawnPlainly(const Layer& layer, double time) {
  if (layer.isHidden() || layer.mask() || layer.hasAnimationRunningAt(time)) return false;
  const LayerState s = layer.presentationAt(time);
  const AffineTransform t = s.toSuperlayer();
  const double det = t.a * t.d - t.b * t.c;
  return s.opacity >= 1 && !(s.borderWidth > 0 && s.borderColor.a > 0) && det > 1e-12;
}

}  // namespace

Compositor::BackdropPath Compositor::stillBottom(Layer& root, double time) {
  BackdropPath path;
  for (Layer* layer = &root; layer && drawnPlainly(*layer, time);) {
    const std::vector<Layer*> subs = drawingOrder(*layer);
    size_t still = 0;
    while (still < subs.size() && !animatesAt(*subs[still], time)) ++still;
    path.push_back({layer, still});
    // Under the first moving sublayer lies more still drawing when it is a
    // plain container whose own moving part is further down.
    layer = still < subs.size() ? subs[still] : nullptr;
  }
  return path;
}

void Compositor::drawBackdrop(const BackdropPath& path, bool opaqueRoot, double time) {
  if (!backdrop_) backdrop_ = Image::create(frame_->width(), frame_->height(), frame_->scale());
  cairo_t* cr = cairo_create(backdrop_->surface());
  if (!opaqueRoot) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  cairo_scale(cr, frame_->scale(), frame_->scale());
  for (const BackdropStep& step : path) {
    const LayerState s = step.layer->presentationAt(time);
    setMatrix(cr, s.toSuperlayer());
    drawUnderSublayers(cr, *step.layer, s);
    const std::vector<Layer*> subs = drawingOrder(*step.layer);
    for (size_t i = 0; i < step.still; ++i) drawLayer(cr, *subs[i], time);
  }
  cairo_destroy(cr);
  cairo_surface_flush(backdrop_->surface());
  backdropPath_ = path;
  backdropGeneration_ = LayerDamage::shared().generation();
}

void Compositor::drawAboveBackdrop(cairo_t* cr, const BackdropPath& path, size_t level, double time) {
  const BackdropStep& step = path[level];
  cairo_save(cr);
  const LayerState s = step.layer->presentationAt(time);
  setMatrix(cr, s.toSuperlayer());
  if (step.layer->masksToBounds()) {
    roundedRect(cr, s.bounds, s.cornerRadius);
    cairo_clip(cr);
  }
  const std::vector<Layer*> subs = drawingOrder(*step.layer);
  size_t from = step.still;
  if (level + 1 < path.size()) {
    drawAboveBackdrop(cr, path, level + 1, time);  // the moving container's own upper part
    ++from;
  }
  for (size_t i = from; i < subs.size(); ++i) drawLayer(cr, *subs[i], time);
  cairo_restore(cr);
}

const std::shared_ptr<Image>& Compositor::renderView(View& root, const std::optional<Rect>& clip) {
  root.layoutIfNeeded();
  return render(root.layer(), RunLoop::main().now(), clip);
}

}  // namespace plat
