/*
 * One process-wide screen; brightness is clamped to 0..1, while size and scale are stored
 * unchecked.
 */
#include "platform/ui/Screen.h"

#include <algorithm>

namespace plat {

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

void Screen::setBrightness(double b) { brightness_ = std::clamp(b, 0.0, 1.0); }

void Screen::setSize(Size points, double scale) {
  size_ = points;
  scale_ = scale;
}

}  // namespace plat
