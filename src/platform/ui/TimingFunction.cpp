/*
 * Evaluates the timing curve by finding the Bézier parameter whose x equals the input fraction,
 * first by Newton's method and then by bisection, and returns that parameter's y. named() maps the
 * phone's curve names to the preset curves.
 */
#include "platform/ui/TimingFunction.h"

#include <cmath>

#include "platform/core/Assert.h"

namespace plat {

TimingFunction TimingFunction::named(const std::string& name) {
  if (name == "linear") return linear();
  if (name == "easeIn") return easeIn();
  if (name == "easeOut") return easeOut();
  if (name == "easeInEaseOut") return easeInEaseOut();
  if (name == "default") return defaultFunction();
  // An unknown name asserts; if the assertion returns, the result is the linear curve.
  VX_ASSERT(false, "TimingFunction::named: unknown timing function name");
  return {};
}

double TimingFunction::evaluate(double t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // Control points that lie on the diagonal make y equal x, so the fraction passes through
  // unchanged.
  if (c1x_ == c1y_ && c2x_ == c2y_) return t;
  // Bézier with P0 = (0,0), P3 = (1,1): solve x(u) = t for u, return y(u).
  auto bez = [](double p1, double p2, double u) {
    double v = 1 - u;
    return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
  };
  auto dbez = [](double p1, double p2, double u) {
    double v = 1 - u;
    return 3 * v * v * p1 + 6 * v * u * (p2 - p1) + 3 * u * u * (1 - p2);
  };
  double u = t;
  // Example, easeInEaseOut at t = 0.5: x(0.5) = 0.5 exactly, so the first pass returns y(0.5) =
  // 0.5.
  for (int i = 0; i < 8; ++i) {
    double x = bez(c1x_, c2x_, u) - t;
    if (std::fabs(x) < 1e-9) return bez(c1y_, c2y_, u);
    double d = dbez(c1x_, c2x_, u);
    if (std::fabs(d) < 1e-7) break;
    u -= x / d;
  }
  // Bisection for the flat spots Newton cannot handle.
  double lo = 0, hi = 1;
  u = t;
  for (int i = 0; i < 60; ++i) {
    double x = bez(c1x_, c2x_, u);
    if (std::fabs(x - t) < 1e-10) break;
    if (x < t) lo = u; else hi = u;
    u = (lo + hi) / 2;
  }
  return bez(c1y_, c2y_, u);
}

}  // namespace plat
