/*
 * Component-wise arithmetic on animation values: linear interpolation for each kind and the
 * addition that "by" animations use. Each function tests the variant's kinds in turn with `get_if`
 * and handles the first match. Colour, the last of the six kinds, is taken without a test once the
 * others fail. Both operands must be of one kind, and the assertions check that first.
 */
#include "platform/ui/AnimationValue.h"

#include "platform/core/Assert.h"

namespace plat {

namespace {

double lerp(double a, double b, double f) { return a + (b - a) * f; }

// Walks the sixteen matrix elements as one run of doubles starting at `m11`.
Transform3D lerpTransform(const Transform3D& a, const Transform3D& b, double f) {
  Transform3D r;
  const double* pa = &a.m11;
  const double* pb = &b.m11;
  double* pr = &r.m11;
  for (int i = 0; i < 16; ++i) pr[i] = lerp(pa[i], pb[i], f);
  return r;
}

}  // namespace

AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double f) {
  // Callers such as the `valueAt` overrides compare kinds first, so mismatched values never get
  // here from them.
  VX_ASSERT(a.index() == b.index(), "interpolate: values of different kinds");
  if (auto* x = std::get_if<double>(&a)) return lerp(*x, std::get<double>(b), f);
  if (auto* p = std::get_if<Point>(&a)) {
    const Point& q = std::get<Point>(b);
    return Point{lerp(p->x, q.x, f), lerp(p->y, q.y, f)};
  }
  if (auto* s = std::get_if<Size>(&a)) {
    const Size& t = std::get<Size>(b);
    return Size{lerp(s->width, t.width, f), lerp(s->height, t.height, f)};
  }
  if (auto* r = std::get_if<Rect>(&a)) {
    const Rect& q = std::get<Rect>(b);
    return Rect(lerp(r->x(), q.x(), f), lerp(r->y(), q.y(), f), lerp(r->width(), q.width(), f),
                lerp(r->height(), q.height(), f));
  }
  if (auto* t = std::get_if<Transform3D>(&a)) return lerpTransform(*t, std::get<Transform3D>(b), f);
  // Reached only when every other kind has failed to match.
  const Color& c = std::get<Color>(a);
  const Color& d = std::get<Color>(b);
  // Pattern colours cannot blend. The result stays `c` until f reaches 1, so f = 0.99 still gives
  // `c`.
  if (c.isPattern() || d.isPattern()) return f < 1 ? c : d;
  // An f outside 0..1 extrapolates rather than clamping; `BasicAnimation`'s by+to case relies on
  // this with f = -1.
  return Color{lerp(c.r, d.r, f), lerp(c.g, d.g, f), lerp(c.b, d.b, f), lerp(c.a, d.a, f)};
}

AnimationValue addValues(const AnimationValue& a, const AnimationValue& b) {
  VX_ASSERT(a.index() == b.index(), "addValues: values of different kinds");
  if (auto* x = std::get_if<double>(&a)) return *x + std::get<double>(b);
  if (auto* p = std::get_if<Point>(&a)) {
    const Point& q = std::get<Point>(b);
    return Point{p->x + q.x, p->y + q.y};
  }
  if (auto* s = std::get_if<Size>(&a)) {
    const Size& t = std::get<Size>(b);
    return Size{s->width + t.width, s->height + t.height};
  }
  if (auto* r = std::get_if<Rect>(&a)) {
    const Rect& q = std::get<Rect>(b);
    return Rect(r->x() + q.x(), r->y() + q.y(), r->width() + q.width(), r->height() + q.height());
  }
  // Transforms combine by concatenation, not element-wise sums.
  if (auto* t = std::get_if<Transform3D>(&a)) return t->concat(std::get<Transform3D>(b));
  const Color& c = std::get<Color>(a);
  const Color& d = std::get<Color>(b);
  // Channels are summed with no clamping, so a result may lie outside 0..1.
  return Color{c.r + d.r, c.g + d.g, c.b + d.b, c.a + d.a};
}

}  // namespace plat
