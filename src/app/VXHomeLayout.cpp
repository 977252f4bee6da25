/*
 * Computes the home and settings screens' frames from the view height and whether the screen is
 * tall.
 */
#include "app/VXHomeLayout.h"

#include <cmath>

namespace app {

VXHomeLayout VXHomeLayout::forView(double viewHeight, bool tall) {
  const double mascotTop = tall ? 35 : 8;
  const double buttonHeight = tall ? 70 : 64;
  const double gap = tall ? 10 : 8;
  VXHomeLayout l;
  l.mascot = plat::Rect(9, mascotTop, 305, 185);
  l.setting = plat::Rect(6, viewHeight - 66, 60, 60);
  const double margin =
      std::trunc((l.setting.minY() - l.mascot.maxY() - 3 * buttonHeight - 2 * gap) / 2);
  double y = l.mascot.maxY() + margin;
  for (auto& b : l.buttons) {
    b = plat::Rect(43, y, 235, buttonHeight);
    y = b.maxY() + gap;
  }
  return l;
}

VXSettingLayout VXSettingLayout::forView(double viewHeight, bool tall) {
  const double y0 = tall ? 45 : 25;
  const double h = tall ? 70 : 64;
  const double g = tall ? 10 : 14;
  const double e = tall ? 20 : 24;
  VXSettingLayout l;
  l.watermark = plat::Rect(40, y0, 235, h);
  // Tell a Friend sits two rows of button plus gap below the watermark's top, plus e.
  l.tellAFriend = plat::Rect(42, y0 + 2 * (h + g) + e, 235, h);
  l.about = plat::Rect(64, l.tellAFriend.minY() + h + g, 235, h);
  l.back = plat::Rect(6, viewHeight - 66, 60, 60);
  l.sound = plat::Rect(254, l.back.minY(), 60, 60);
  return l;
}

}  // namespace app
