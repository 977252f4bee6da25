/*
 * Builds a posed figure as closed outlines, polygons for the torso, neck and limb segments and
 * circles for joints, hands, feet and head, sized from one unit taken from the canvas. The
 * constructor lays the parts out upright, then rotates each outline about one pivot by the lean
 * and gives each polygon the same winding. svgPathData turns the finished list into one SVG path
 * in the order the parts were added, and svgDocument wraps that path in an SVG file of the canvas
 * size.
 */
#include "PoseFigure.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"

namespace packart {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Standard rotation in y-down coordinates, so a positive angle turns clockwise on screen: rotating
// c + (10, 0) by 90 gives c + (0, 10), straight below c.
plat::Point rotateAbout(plat::Point p, plat::Point c, double degrees) {
  double a = degrees * kPi / 180.0, s = std::sin(a), co = std::cos(a);
  return {c.x + (p.x - c.x) * co - (p.y - c.y) * s, c.y + (p.x - c.x) * s + (p.y - c.y) * co};
}

// A thick segment from `a` to `b` as a quadrilateral, tapering to `w1`.
Outline segment(plat::Point a, plat::Point b, double w0, double w1) {
  // Offsets both ends along the unit normal by half their width: a = (0, 0), b = (0, 10), w0 = 4,
  // w1 = 2 gives the normal (-1, 0) and corners (-2, 0), (-1, 10), (1, 10), (2, 0).
  double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  double nx = -dy / len, ny = dx / len;
  return {{{a.x + nx * w0 / 2, a.y + ny * w0 / 2},
           {b.x + nx * w1 / 2, b.y + ny * w1 / 2},
           {b.x - nx * w1 / 2, b.y - ny * w1 / 2},
           {a.x - nx * w0 / 2, a.y - ny * w0 / 2}},
          {},
          0};
}

// 0 degrees gives (from.x, from.y + length), straight down; 90 gives (from.x - length, from.y).
plat::Point along(plat::Point from, double degrees, double length) {
  double a = degrees * kPi / 180.0;
  // 0 degrees points down; positive turns towards the viewer's left.
  return {from.x - std::sin(a) * length, from.y + std::cos(a) * length};
}

// Shoelace sum; with y pointing down, a positive area means the points run clockwise on screen.
double signedArea(const std::vector<plat::Point>& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

}  // namespace

PoseFigure::PoseFigure(const PoseAngles& g, double w, double h) : width_(w), height_(h) {
  // Sizes come from one unit so the figure keeps its proportions in wide and tall canvases: w =
  // 100, h = 200 gives unit = min(100, 124) = 100.
  const double unit = std::min(w, h * 0.62);
  plat::Point neck{w * 0.5, h * 0.27};
  plat::Point hip{w * 0.5, h * 0.56};
  headRadius_ = unit * 0.085;
  head_ = {w * 0.5, neck.y - headRadius_ * 1.15};

  const double shoulderHalf = unit * 0.13, hipHalf = unit * 0.08;
  // The figure's left is the viewer's left: positive angles point outwards there.
  plat::Point lShoulder{neck.x - shoulderHalf, neck.y + unit * 0.03};
  plat::Point rShoulder{neck.x + shoulderHalf, neck.y + unit * 0.03};
  plat::Point lHip{hip.x - hipHalf, hip.y};
  plat::Point rHip{hip.x + hipHalf, hip.y};

  // Torso: shoulders to hips.
  outlines_.push_back({{{lShoulder.x - unit * 0.02, lShoulder.y - unit * 0.03},
                        {rShoulder.x + unit * 0.02, rShoulder.y - unit * 0.03},
                        {rHip.x + unit * 0.03, rHip.y + unit * 0.02},
                        {lHip.x - unit * 0.03, lHip.y + unit * 0.02}},
                       {},
                       0});
  // Neck.
  outlines_.push_back(segment({neck.x, head_.y}, {neck.x, neck.y + unit * 0.02}, unit * 0.07, unit * 0.08));

  // The lower segment's angle is measured from straight down, not from the upper segment. Each
  // limb adds four outlines: two tapered segments, a joint circle as wide as the segments where
  // they meet, and an end circle of radius 0.7 * w2.
  auto limb = [&](plat::Point root, const double angles[2], double l0, double l1, double w0, double w1, double w2) {
    plat::Point joint = along(root, angles[0], l0);
    plat::Point end = along(joint, angles[1], l1);
    outlines_.push_back(segment(root, joint, w0, w1));
    outlines_.push_back(segment(joint, end, w1, w2));
    outlines_.push_back({{}, joint, w1 / 2});
    outlines_.push_back({{}, end, w2 * 0.7});
  };
  const double arm = unit * 0.2, leg = unit * 0.27;
  limb(lShoulder, g.leftArm, arm, arm * 0.95, unit * 0.075, unit * 0.06, unit * 0.05);
  limb(rShoulder, g.rightArm, arm, arm * 0.95, unit * 0.075, unit * 0.06, unit * 0.05);
  limb(lHip, g.leftLeg, leg, leg * 0.95, unit * 0.1, unit * 0.075, unit * 0.06);
  limb(rHip, g.rightLeg, leg, leg * 0.95, unit * 0.1, unit * 0.075, unit * 0.06);
  outlines_.push_back({{}, head_, headRadius_});

  // Lean the whole figure about its hips; give every polygon one winding.
  plat::Point pivot{w * 0.5, h * 0.75};
  for (auto& o : outlines_) {
    for (auto& p : o.points) p = rotateAbout(p, pivot, g.lean);
    o.center = rotateAbout(o.center, pivot, g.lean);
    // Circles keep their radius and only move their centre. Polygons are reversed to positive area
    // so they share one winding, and overlapping parts add up under the nonzero fill rule instead
    // of cancelling into holes.
    if (!o.points.empty() && signedArea(o.points) < 0) std::reverse(o.points.begin(), o.points.end());
  }
  // head_ is rotated separately so headCenter() matches the drawn head circle.
  head_ = rotateAbout(head_, pivot, g.lean);
}

std::string PoseFigure::svgPathData() const {
  std::string d;
  for (const auto& o : outlines_) {
    if (o.radius > 0) {
      // A circle as four cubic curves, clockwise like the polygons.
      const double k = 0.5523 * o.radius, r = o.radius, x = o.center.x, y = o.center.y;
      // 0.5523 * r is the usual control distance for a quarter circle as one cubic; the curves run
      // top, right, bottom, left, which is clockwise on screen.
      d += plat::format("M %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f "
                        "C %.1f %.1f %.1f %.1f %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f Z ",
                        x, y - r, x + k, y - r, x + r, y - k, x + r, y, x + r, y + k, x + k, y + r, x, y + r,
                        x - k, y + r, x - r, y + k, x - r, y, x - r, y - k, x - k, y - r, x, y - r);
      continue;
    }
    for (size_t i = 0; i < o.points.size(); ++i)
      d += plat::format(i == 0 ? "M %.1f %.1f " : "L %.1f %.1f ", o.points[i].x, o.points[i].y);
    d += "Z ";
  }
  // Drops the trailing space; with no outlines the result is empty.
  if (!d.empty()) d.pop_back();
  return d;
}

std::string PoseFigure::svgDocument(const std::string& fill, double opacity) const {
  int w = static_cast<int>(width_), h = static_cast<int>(height_);
  return plat::format("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" "
                      "height=\"%d\" viewBox=\"0 0 %d %d\">\n"
                      "  <path fill=\"%@\" fill-opacity=\"%.2f\" d=\"%@\"/>\n</svg>\n",
                      w, h, w, h, fill, opacity, svgPathData());
}

}  // namespace packart
