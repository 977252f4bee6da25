#pragma once
// The home and settings screens' layouts for the two screen heights, as
// pure arithmetic so both heights can be checked without building views.

#include <array>

#include "platform/gfx/Geometry.h"

namespace app {

struct VXHomeLayout {
  plat::Rect mascot;      // the mascot's frame (305 x 185)
  plat::Rect setting;     // the round settings button
  std::array<plat::Rect, 3> buttons;  // "Take Photo", "Choose a Photo", "Store"
  static VXHomeLayout forView(double viewHeight, bool tall);
};

struct VXSettingLayout {
  plat::Rect watermark, tellAFriend, about, back, sound;
  static VXSettingLayout forView(double viewHeight, bool tall);
};

}  // namespace app
