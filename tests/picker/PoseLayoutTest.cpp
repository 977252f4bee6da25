// Frames of the pose picker on tall and short screens.

#include <gtest/gtest.h>

#include "picker/VXPoseLayout.h"

namespace {

TEST(PoseLayoutTest, TallAndShortScreens) {
  struct Case {
    double height;
    bool tall;
    plat::Rect counter, title, pack, card;
    double counterFont;
  };
  const Case cases[] = {
      {568, true, {0, 0, 320, 75}, {0, 462, 320, 40}, {0, 308, 320, 154}, {0, 75, 320, 238}, 26},
      {480, false, {0, 0, 320, 40}, {0, 394, 320, 30}, {0, 240, 320, 154}, {0, 40, 320, 238}, 22},
      // A tall view on a screen that is not 640 x 1136 takes the short layout.
      {568, false, {0, 0, 320, 40}, {0, 482, 320, 30}, {0, 328, 320, 154}, {0, 40, 320, 238}, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height + (c.tall ? 0.5 : 0));
    auto l = VXPoseLayout::make(c.height, c.tall);
    EXPECT_EQ(l.backButton, plat::Rect(6, c.height - 66, 60, 60));
    EXPECT_EQ(l.counter, c.counter);
    EXPECT_EQ(l.counterFontSize, c.counterFont);
    EXPECT_EQ(l.title, c.title);
    EXPECT_EQ(l.titleFontSize, 24);
    EXPECT_EQ(l.packCarousel, c.pack);
    EXPECT_EQ(l.cardCarousel, c.card);
    // 180 x 60, centred between the back button's right edge (66) and 320.
    EXPECT_EQ(l.downloadButton, plat::Rect(103, c.height - 66, 180, 60));
  }
}

TEST(PoseLayoutTest, DescriptionAndFlightDistance) {
  auto l = VXPoseLayout::make(568, true);
  EXPECT_EQ(VXPoseLayout::descriptionFrame(l.cardCarousel, l.packCarousel), plat::Rect(10, 75, 300, 233));
  // Pack carousel centre 385, card carousel centre 194.
  EXPECT_DOUBLE_EQ(VXPoseLayout::moveOffset(l.cardCarousel, l.packCarousel), 191);
}

}  // namespace
