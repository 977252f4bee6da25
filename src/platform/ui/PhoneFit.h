#pragma once
// Where the phone's screen sits in a desktop window of any size: as large as
// fits, its aspect ratio kept, centred, with bars on the two other sides. It
// maps the mouse back to the phone's points. Pure geometry, any thread.

#include <optional>

#include "platform/gfx/Geometry.h"

namespace plat {

class PhoneFit {
 public:
  // The phone's screen of `screen` points shown in a window of `window`
  // units (window coordinates for the mouse, pixels for drawing).
  PhoneFit(Size screen, Size window);

  // The part of the window that shows the phone's screen.
  Rect shownRect() const { return shown_; }
  // The phone's point under `windowPoint`; none over the bars.
  std::optional<Point> pointAt(Point windowPoint) const;
  // The same, but a point over the bars goes to the nearest edge of the
  // screen, so a drag that leaves the picture keeps moving along its edge.
  Point clampedPointAt(Point windowPoint) const;

 private:
  Size screen_;
  Rect shown_;
};

}  // namespace plat
