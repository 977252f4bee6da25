#pragma once
// An outline as a list of path elements (move, line, quadratic and cubic
// curve, close) in document units: what the reader builds from shapes and
// path data, measures, hit-tests and replays onto a graphics context.

#include <vector>

#include "platform/gfx/Geometry.h"

namespace plat {
class GraphicsContext;
}

namespace pose::svg {

class SVGPath {
 public:
  enum class Kind { Move, Line, Quad, Cubic, Close };
  struct Element {
    Kind kind;
    plat::Point points[3];  // Move/Line: [0]; Quad: control, end; Cubic: c1, c2, end
    bool operator==(const Element&) const = default;
  };

  void moveTo(plat::Point p);
  void lineTo(plat::Point p);
  void quadTo(plat::Point c, plat::Point end);
  void curveTo(plat::Point c1, plat::Point c2, plat::Point end);
  void close();
  void addRect(const plat::Rect& r);
  void addEllipseInRect(const plat::Rect& r);
  // A closed rounded rectangle, corners drawn as quarter circles of `radius`.
  void addRoundedRect(const plat::Rect& r, double radius);

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  plat::Point currentPoint() const { return current_; }

  // The box of the drawn outline, curve extrema included, control points not.
  plat::Rect boundingBox() const;
  // The box of every point, control points included.
  plat::Rect controlPointBox() const;
  // Non-zero winding rule.
  bool contains(plat::Point p) const;
  // A copy moved by minus (dx, dy).
  SVGPath translated(double dx, double dy) const;
  // Adds the outline to the context's current path, each point scaled by `scale`.
  void addTo(plat::GraphicsContext& ctx, double scale = 1.0) const;

 private:
  std::vector<Element> elements_;
  plat::Point current_;
  plat::Point subpathStart_;
};

}  // namespace pose::svg
