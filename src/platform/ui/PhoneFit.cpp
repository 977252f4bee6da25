/*
 * Fits the screen inside the window by the smaller of the two size ratios, centres it, and maps
 * window points back by inverting that fit.
 */
#include "platform/ui/PhoneFit.h"

#include <algorithm>

namespace plat {

PhoneFit::PhoneFit(Size screen, Size window) : screen_(screen) {
  // A window of 640 x 1000 with a screen of 320 x 568 gives ratios 2 and about 1.76. The smaller
  // wins, so the picture is about 563 x 1000 and starts about 38 units from the left.
  const double scale = screen.width > 0 && screen.height > 0
                           ? std::max(0.0, std::min(window.width / screen.width, window.height / screen.height))
                           : 0.0;
  const Size shown{screen.width * scale, screen.height * scale};
  shown_ = Rect((window.width - shown.width) / 2, (window.height - shown.height) / 2, shown.width, shown.height);
}

Point PhoneFit::clampedPointAt(Point windowPoint) const {
  if (shown_.width() <= 0 || shown_.height() <= 0) return Point{0, 0};
  const double x = (windowPoint.x - shown_.minX()) * screen_.width / shown_.width();
  const double y = (windowPoint.y - shown_.minY()) * screen_.height / shown_.height();
  return Point{std::clamp(x, 0.0, screen_.width), std::clamp(y, 0.0, screen_.height)};
}

std::optional<Point> PhoneFit::pointAt(Point windowPoint) const {
  if (!shown_.contains(windowPoint)) return std::nullopt;
  return clampedPointAt(windowPoint);
}

}  // namespace plat
