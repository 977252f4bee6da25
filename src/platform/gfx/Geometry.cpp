/*
 * Implements the Rect and AffineTransform operations that are too long for the header, using the
 * standardised extremes so negative sizes work.
 */
#include "platform/gfx/Geometry.h"

#include <algorithm>

namespace plat {

Rect Rect::intersection(const Rect& o) const {
  Rect a = standardized(), b = o.standardized();
  double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  // Rectangles that only touch or do not meet give the zero Rect: (0,0,10,10) with (10,0,5,5)
  // gives x0 = x1 = 10, while (0,0,10,10) with (5,5,10,10) gives (5,5,5,5).
  if (x1 <= x0 || y1 <= y0) return Rect();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& o) const {
  // A rectangle with a zero side is ignored even when it lies far away, so (0,0,10,10) united with
  // (100,100,0,5) stays (0,0,10,10).
  if (isEmpty()) return o.standardized();
  if (o.isEmpty()) return standardized();
  double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
  double x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

AffineTransform AffineTransform::concat(const AffineTransform& n) const {
  return {a * n.a + b * n.c,          a * n.b + b * n.d,          c * n.a + d * n.c,
          c * n.b + d * n.d,          tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

AffineTransform AffineTransform::inverted() const {
  double det = a * d - b * c;
  // Example: scaling(2, 4) has det 8 and inverts to a = 0.5, d = 0.25; the translation terms undo
  // tx and ty under that inverse.
  if (det == 0 || !std::isfinite(det)) return *this;
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
  Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}), apply(Point{r.minX(), r.maxY()}),
                apply(Point{r.maxX(), r.maxY()})};
  // Example: rotation(pi/2) sends the corners of (0,0,10,5) to x in [-5,0] and y in [0,10], so the
  // box is (-5,0,5,10).
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace plat
