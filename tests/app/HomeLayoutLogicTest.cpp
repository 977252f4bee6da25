/*
 * Checks the home and settings layouts on a 480-point screen and on a 568-point tall screen. Each
 * case row holds only the values that change with height; x positions and widths are fixed in the
 * expectations.
 */
#include <gtest/gtest.h>

#include "app/VXHomeLayout.h"

namespace {

TEST(HomeLayout, ButtonsOnBothScreenHeights) {
  struct Case {
    double height;
    bool tall;
    double mascotTop, y0, y1, y2, buttonHeight, setting;
  } cases[] = {
      {480, false, 8, 199, 271, 343, 64, 414},
      {568, true, 35, 246, 326, 406, 70, 502},
  };
  for (const auto& c : cases) {
    auto l = app::VXHomeLayout::forView(c.height, c.tall);
    EXPECT_EQ(l.mascot, plat::Rect(9, c.mascotTop, 305, 185));
    EXPECT_EQ(l.setting, plat::Rect(6, c.setting, 60, 60));
    // Buttons step by their height plus a gap: 64 + 8 = 72 on the short screen (199, 271, 343) and
    // 70 + 10 = 80 on the tall one (246, 326, 406).
    EXPECT_EQ(l.buttons[0], plat::Rect(43, c.y0, 235, c.buttonHeight)) << c.height;
    EXPECT_EQ(l.buttons[1], plat::Rect(43, c.y1, 235, c.buttonHeight)) << c.height;
    EXPECT_EQ(l.buttons[2], plat::Rect(43, c.y2, 235, c.buttonHeight)) << c.height;
  }
}

TEST(SettingLayout, ButtonsOnBothScreenHeights) {
  struct Case {
    double height;
    bool tall;
    double watermark, tell, about, h;
  } cases[] = {
      {480, false, 25, 205, 283, 64},
      {568, true, 45, 225, 305, 70},
  };
  for (const auto& c : cases) {
    auto l = app::VXSettingLayout::forView(c.height, c.tall);
    EXPECT_EQ(l.watermark, plat::Rect(40, c.watermark, 235, c.h));
    EXPECT_EQ(l.tellAFriend, plat::Rect(42, c.tell, 235, c.h));
    EXPECT_EQ(l.about, plat::Rect(64, c.about, 235, c.h));
    // Back and sound sit 66 points above the bottom edge: 480 - 66 = 414, which is the home
    // setting button's y on the short screen, and 568 - 66 = 502 on the tall one.
    EXPECT_EQ(l.back, plat::Rect(6, c.height - 66, 60, 60));
    EXPECT_EQ(l.sound, plat::Rect(254, c.height - 66, 60, 60));
  }
}

}  // namespace
