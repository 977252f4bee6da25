#pragma once
// The places of a frame to draw again, kept as a few rectangles rather than
// one box around them all: a sprite near the top and another near the bottom
// cost their own pixels, not the screen between. A rectangle that meets
// another, or whose box with it is no larger than the two apart, is joined
// with it; past `kMost` rectangles the pair that wastes least is joined.
// Plain value, any thread.

#include <cstddef>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace plat {

class DamageRects {
 public:
  static constexpr size_t kMost = 8;

  // Empty rectangles add nothing; one with a NaN anywhere makes the set
  // unbounded (see `unbounded`).
  void add(const Rect& r);
  void add(const DamageRects& other);

  bool empty() const { return rects_.empty() && !unbounded_; }
  // A place that cannot be told (a NaN): the caller draws everything.
  bool unbounded() const { return unbounded_; }
  const std::vector<Rect>& rects() const { return rects_; }
  // The sum of the rectangles' areas (they do not overlap by much).
  double area() const;
  // The box around them all; empty when there are none.
  Rect bounds() const;
  void clear();

 private:
  std::vector<Rect> rects_;
  bool unbounded_ = false;
};

}  // namespace plat
