/*
 * Keeps an outline as a list of elements, plus the current point and the start of the current
 * subpath, which close() returns to. Drawing calls on an empty path start a subpath themselves
 * with a move. The queries walk the elements again with their own current point. boundingBox
 * solves each cubic's derivative for turning points and treats a quadratic as its equivalent
 * cubic. contains flattens curves into 16 chords and counts the non-zero winding. addTo replays
 * the elements onto a graphics context.
 */
#include "pose/svg/SVGPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gfx/GraphicsContext.h"

namespace pose::svg {

namespace {

// Cubic approximation of a quarter circle.
constexpr double kKappa = 0.5522847498307936;

plat::Point lerp(plat::Point a, plat::Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Bernstein form of the cubic: t=0 gives p0 and t=1 gives p3.
plat::Point cubicAt(plat::Point p0, plat::Point p1, plat::Point p2, plat::Point p3, double t) {
  double u = 1 - t;
  double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// Parameters in (0, 1) where one coordinate of a cubic has a turning point.
void cubicExtrema(double p0, double p1, double p2, double p3, std::vector<double>& ts) {
  // a t² + b t + c is one third of the derivative. Example: p0=0, p1=1, p2=1, p3=0 give a=0, b=-2,
  // c=1, so the single root is t=0.5. Roots are pushed whatever their range, and callers keep only
  // those in (0, 1).
  double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
  // With a near zero the derivative is linear; if b is near zero too, there is no turning point.
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) ts.push_back(-c / b);
    return;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  double s = std::sqrt(disc);
  ts.push_back((-b + s) / (2 * a));
  ts.push_back((-b - s) / (2 * a));
}

struct Box {
  // The box starts inverted so the first add sets both bounds; rect() returns an empty Rect when
  // nothing was added.
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
  void add(plat::Point p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  plat::Rect rect() const {
    if (minX > maxX) return plat::Rect();
    return plat::Rect(minX, minY, maxX - minX, maxY - minY);
  }
};

}  // namespace

void SVGPath::moveTo(plat::Point p) {
  elements_.push_back({Kind::Move, {p}});
  current_ = subpathStart_ = p;
}

void SVGPath::lineTo(plat::Point p) {
  if (elements_.empty()) return moveTo(p);
  elements_.push_back({Kind::Line, {p}});
  current_ = p;
}

void SVGPath::quadTo(plat::Point c, plat::Point end) {
  if (elements_.empty()) moveTo(c);
  elements_.push_back({Kind::Quad, {c, end}});
  current_ = end;
}

void SVGPath::curveTo(plat::Point c1, plat::Point c2, plat::Point end) {
  if (elements_.empty()) moveTo(c1);
  elements_.push_back({Kind::Cubic, {c1, c2, end}});
  current_ = end;
}

void SVGPath::close() {
  // A close is ignored on an empty path and right after another close, so repeated closes add only
  // one element.
  if (elements_.empty() || elements_.back().kind == Kind::Close) return;
  elements_.push_back({Kind::Close, {}});
  current_ = subpathStart_;
}

void SVGPath::addRect(const plat::Rect& r) {
  moveTo({r.minX(), r.minY()});
  lineTo({r.maxX(), r.minY()});
  lineTo({r.maxX(), r.maxY()});
  lineTo({r.minX(), r.maxY()});
  close();
}

void SVGPath::addEllipseInRect(const plat::Rect& r) {
  double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
  // Control points sit kKappa of each radius away from the quarter's end points. The four cubics
  // run from the right middle through the point at cy + ry, the left middle and the point at cy -
  // ry, then back to the start.
  double ox = rx * kKappa, oy = ry * kKappa;
  moveTo({cx + rx, cy});
  curveTo({cx + rx, cy + oy}, {cx + ox, cy + ry}, {cx, cy + ry});
  curveTo({cx - ox, cy + ry}, {cx - rx, cy + oy}, {cx - rx, cy});
  curveTo({cx - rx, cy - oy}, {cx - ox, cy - ry}, {cx, cy - ry});
  curveTo({cx + ox, cy - ry}, {cx + rx, cy - oy}, {cx + rx, cy});
  close();
}

void SVGPath::addRoundedRect(const plat::Rect& r, double radius) {
  double left = r.minX(), top = r.minY(), right = r.maxX(), bottom = r.maxY();
  // Each straight side is shortened by radius at both ends. Each corner is one cubic whose control
  // arms are radius * kKappa long.
  double k = radius * kKappa;
  moveTo({left + radius, top});
  lineTo({right - radius, top});
  curveTo({right - radius + k, top}, {right, top + radius - k}, {right, top + radius});
  lineTo({right, bottom - radius});
  curveTo({right, bottom - radius + k}, {right - radius + k, bottom}, {right - radius, bottom});
  lineTo({left + radius, bottom});
  curveTo({left + radius - k, bottom}, {left, bottom - radius + k}, {left, bottom - radius});
  lineTo({left, top + radius});
  curveTo({left, top + radius - k}, {left + radius - k, top}, {left + radius, top});
  close();
}

plat::Rect SVGPath::boundingBox() const {
  Box box;
  plat::Point cur, start;
  std::vector<double> ts;
  for (const auto& e : elements_) {
    switch (e.kind) {
      case Kind::Move:
        cur = start = e.points[0];
        box.add(cur);
        break;
      case Kind::Line:
        cur = e.points[0];
        box.add(cur);
        break;
      case Kind::Quad: {
        // As the equivalent cubic.
        plat::Point c1 = lerp(cur, e.points[0], 2.0 / 3), c2 = lerp(e.points[1], e.points[0], 2.0 / 3);
        ts.clear();
        cubicExtrema(cur.x, c1.x, c2.x, e.points[1].x, ts);
        cubicExtrema(cur.y, c1.y, c2.y, e.points[1].y, ts);
        for (double t : ts)
          if (t > 0 && t < 1) box.add(cubicAt(cur, c1, c2, e.points[1], t));
        cur = e.points[1];
        box.add(cur);
        break;
      }
      case Kind::Cubic:
        ts.clear();
        cubicExtrema(cur.x, e.points[0].x, e.points[1].x, e.points[2].x, ts);
        cubicExtrema(cur.y, e.points[0].y, e.points[1].y, e.points[2].y, ts);
        for (double t : ts)
          if (t > 0 && t < 1) box.add(cubicAt(cur, e.points[0], e.points[1], e.points[2], t));
        cur = e.points[2];
        box.add(cur);
        break;
      case Kind::Close:
        // No point is added here, because the subpath start was already added by its move.
        cur = start;
        break;
    }
  }
  return box.rect();
}

plat::Rect SVGPath::controlPointBox() const {
  Box box;
  for (const auto& e : elements_) {
    int n = e.kind == Kind::Close ? 0 : e.kind == Kind::Quad ? 2 : e.kind == Kind::Cubic ? 3 : 1;
    for (int i = 0; i < n; ++i) box.add(e.points[i]);
  }
  return box.rect();
}

bool SVGPath::contains(plat::Point p) const {
  // Winding number over the outline flattened into segments; every subpath
  // is closed implicitly, as for filling.
  int winding = 0;
  plat::Point cur, start;
  bool open = false;
  auto segment = [&](plat::Point a, plat::Point b) {
    // Crossing test against a ray running right from p. An edge rising past p.y with p on its left
    // adds one, and an edge falling past p.y with p on its right subtracts one; the sign of the
    // cross product tells the side. Horizontal edges never count.
    if (a.y <= p.y) {
      if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) ++winding;
    } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
      --winding;
    }
  };
  auto closeSubpath = [&] {
    // The open flag stops a Close followed by a Move, or a Close at the end, from adding the
    // closing edge twice.
    if (open) segment(cur, start);
    cur = start;
    open = false;
  };
  // Curves are replaced by 16 chords, so a point lying between a curve and its chord is classed by
  // the chord.
  constexpr int kSteps = 16;
  for (const auto& e : elements_) {
    switch (e.kind) {
      case Kind::Move:
        closeSubpath();
        cur = start = e.points[0];
        open = true;
        break;
      case Kind::Line:
        segment(cur, e.points[0]);
        cur = e.points[0];
        open = true;
        break;
      case Kind::Quad:
      case Kind::Cubic: {
        plat::Point c1, c2, end;
        if (e.kind == Kind::Quad) {
          end = e.points[1];
          c1 = lerp(cur, e.points[0], 2.0 / 3);
          c2 = lerp(end, e.points[0], 2.0 / 3);
        } else {
          c1 = e.points[0], c2 = e.points[1], end = e.points[2];
        }
        plat::Point prev = cur;
        for (int i = 1; i <= kSteps; ++i) {
          plat::Point q = cubicAt(cur, c1, c2, end, double(i) / kSteps);
          segment(prev, q);
          prev = q;
        }
        cur = end;
        open = true;
        break;
      }
      case Kind::Close:
        closeSubpath();
        break;
    }
  }
  closeSubpath();
  return winding != 0;
}

SVGPath SVGPath::translated(double dx, double dy) const {
  SVGPath out;
  for (auto e : elements_) {
    for (auto& pt : e.points) pt = {pt.x - dx, pt.y - dy};
    // Close elements keep zeroed points, as close() creates them, so the defaulted == still
    // matches them after the move.
    if (e.kind == Kind::Close) e.points[0] = e.points[1] = e.points[2] = plat::Point();
    out.elements_.push_back(e);
  }
  out.current_ = {current_.x - dx, current_.y - dy};
  out.subpathStart_ = {subpathStart_.x - dx, subpathStart_.y - dy};
  return out;
}

void SVGPath::addTo(plat::GraphicsContext& ctx, double s) const {
  auto sc = [s](plat::Point p) { return plat::Point{p.x * s, p.y * s}; };
  for (const auto& e : elements_) {
    switch (e.kind) {
      case Kind::Move: ctx.moveTo(sc(e.points[0])); break;
      case Kind::Line: ctx.lineTo(sc(e.points[0])); break;
      case Kind::Quad: ctx.quadCurveTo(sc(e.points[0]), sc(e.points[1])); break;
      case Kind::Cubic: ctx.curveTo(sc(e.points[0]), sc(e.points[1]), sc(e.points[2])); break;
      case Kind::Close: ctx.closePath(); break;
    }
  }
}

}  // namespace pose::svg
