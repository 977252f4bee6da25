#pragma once
// Points, sizes, rectangles and 2-D affine transforms, in points (doubles).
// Rectangles have their origin at the top left; y grows downwards.

#include <cmath>

namespace plat {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}
  bool operator==(const Rect&) const = default;

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  // Extremes of the standardised rectangle (negative sizes allowed).
  double minX() const { return std::fmin(origin.x, origin.x + size.width); }
  double minY() const { return std::fmin(origin.y, origin.y + size.height); }
  double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
  double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool isEmpty() const { return size.width == 0 || size.height == 0; }
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  Rect standardized() const { return Rect(minX(), minY(), maxX() - minX(), maxY() - minY()); }
  Rect insetBy(double dx, double dy) const { return Rect(minX() + dx, minY() + dy, maxX() - minX() - 2 * dx, maxY() - minY() - 2 * dy); }
  Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
  Rect intersection(const Rect& o) const;
  Rect unionWith(const Rect& o) const;
  bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
};

// Space kept free inside a rectangle (top, left, bottom, right).
struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
  Rect inset(const Rect& r) const {
    return Rect(r.origin.x + left, r.origin.y + top, r.size.width - left - right, r.size.height - top - bottom);
  }
};

// | a  b  0 |
// | c  d  0 |   x' = a*x + c*y + tx,  y' = b*x + d*y + ty
// | tx ty 1 |
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const AffineTransform&) const = default;

  static AffineTransform identity() { return {}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double radians) {
    double s = std::sin(radians), co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
  }
  bool isIdentity() const { return *this == AffineTransform{}; }
  // this, then `next` (the phone's CGAffineTransformConcat(this, next)).
  AffineTransform concat(const AffineTransform& next) const;
  AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
  AffineTransform scaled(double sx, double sy) const { return scaling(sx, sy).concat(*this); }
  AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }
  AffineTransform inverted() const;  // identity-preserving: returns *this when singular
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
  // Bounding box of the transformed rectangle.
  Rect apply(const Rect& r) const;
};

}  // namespace plat
