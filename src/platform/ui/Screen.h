#pragma once
// The phone's screen: 320 x 568 points at scale 2 (the "tall" 640 x 1136
// pixel mode), and its brightness.

#include "platform/gfx/Geometry.h"

namespace plat {

class Screen {
 public:
  static Screen& main();
  Rect bounds() const { return Rect(0, 0, size_.width, size_.height); }
  double scale() const { return scale_; }
  // The current mode's size in pixels.
  Size currentModeSize() const { return {size_.width * scale_, size_.height * scale_}; }
  // 0..1; the window shows it, nothing else depends on it.
  double brightness() const { return brightness_; }
  void setBrightness(double b);
  // Tests may model another screen; the program keeps the default.
  void setSize(Size points, double scale);

 private:
  Size size_{320, 568};
  double scale_ = 2;
  double brightness_ = 0.5;
};

}  // namespace plat
