/*
 * Keeps a small set of damage rectangles: add standardizes a rectangle, folds into it every stored
 * one worth joining until none is left, stores the result, and while more than kMost remain joins
 * the cheapest pair and adds it back. A NaN coordinate sets the unbounded flag instead of storing
 * anything.
 */
#include "platform/ui/DamageRects.h"

#include <cmath>
#include <limits>

namespace plat {

namespace {

double areaOf(const Rect& r) { return std::fabs(r.width() * r.height()); }

// What joining two rectangles into their box draws that neither holds.
double wasteOfJoining(const Rect& a, const Rect& b) {
  // For a = (0,0,10,10) and b = (20,0,10,10): 300 - 100 - 100 + 0 = 100 points drawn for nothing.
  return areaOf(a.unionWith(b)) - areaOf(a) - areaOf(b) + areaOf(a.intersection(b));
}

bool worthJoining(const Rect& a, const Rect& b) {
  // Side by side, (0,0,10,10) and (10,0,10,10) make a 200 box against 100 + 100, so they are
  // joined.
  return a.intersects(b) || areaOf(a.unionWith(b)) <= areaOf(a) + areaOf(b);
}

}  // namespace

void DamageRects::add(const Rect& r) {
  // A NaN in any of the four values makes the sum NaN, so one test covers all of them.
  if (std::isnan(r.x() + r.y() + r.width() + r.height())) {
    unbounded_ = true;
    return;
  }
  if (r.isEmpty()) return;
  Rect joined = r.standardized();
  // Joining may make the box meet others: again until none is worth it.
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < rects_.size(); ++i)
      if (worthJoining(rects_[i], joined)) {
        joined = joined.unionWith(rects_[i]);
        rects_.erase(rects_.begin() + std::ptrdiff_t(i));
        again = true;
        break;
      }
  }
  rects_.push_back(joined);
  // Runs when a ninth rectangle arrives; bestJ is erased before bestI because bestJ > bestI, and
  // the joined pair goes back through add so it can swallow others.
  while (rects_.size() > kMost) {
    size_t bestI = 0, bestJ = 1;
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < rects_.size(); ++i)
      for (size_t j = i + 1; j < rects_.size(); ++j)
        if (const double w = wasteOfJoining(rects_[i], rects_[j]); w < best) {
          best = w;
          bestI = i;
          bestJ = j;
        }
    const Rect pair = rects_[bestI].unionWith(rects_[bestJ]);
    rects_.erase(rects_.begin() + std::ptrdiff_t(bestJ));
    rects_.erase(rects_.begin() + std::ptrdiff_t(bestI));
    add(pair);
  }
}

void DamageRects::add(const DamageRects& other) {
  // Unbounded and the rectangles are both kept; the caller checks unbounded first.
  unbounded_ = unbounded_ || other.unbounded_;
  for (const Rect& r : other.rects_) add(r);
}

double DamageRects::area() const {
  double sum = 0;
  for (const Rect& r : rects_) sum += areaOf(r);
  return sum;
}

Rect DamageRects::bounds() const {
  Rect box;
  for (const Rect& r : rects_) box = box.unionWith(r);
  return box;
}

void DamageRects::clear() {
  rects_.clear();
  unbounded_ = false;
}

}  // namespace plat
