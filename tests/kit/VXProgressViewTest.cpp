/*
 * Checks the progress bar's filled track and its marker against the stored progress, and the
 * loading panel's size as its label text grows.
 */
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/VXLoadingView.h"
#include "kit/VXProgressView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

class ProgressTest : public vxtest::KitTest {};

TEST_F(ProgressTest, FilledPartAndFishFollowTheProgress) {
  kit::VXProgressView view(plat::Rect(0, 0, 200, 40));
  ASSERT_GT(view.progressImageView()->frame().height(), 0);  // the track artwork is in the bundle
  // The filled width is 40 + 160 × progress from x 2, so 0.5 gives 120; 3 is stored as 1 and fills
  // 200, while -1 is stored as given and the width stops at 2.
  struct Case {
    double set, stored, filled;
  } cases[] = {{0, 0, 40}, {0.5, 0.5, 120}, {1, 1, 200}, {3, 1, 200}, {-1, -1, 2}};
  for (const auto& c : cases) {
    view.setProgress(c.set);
    EXPECT_EQ(view.progress(), c.stored);
    const plat::Rect filled = view.progressImageView()->frame();
    EXPECT_DOUBLE_EQ(filled.x(), 2);
    EXPECT_DOUBLE_EQ(filled.width(), c.filled) << c.set;
    EXPECT_DOUBLE_EQ(filled.maxY(), 40);
    const plat::Rect fish = view.indatorImageView()->frame();
    // The marker's left edge sits 6 left of the fill's right edge: a 120 fill from x 2 ends at
    // 122, so the marker starts at 116.
    EXPECT_DOUBLE_EQ(fish.x(), filled.maxX() - 6);
    EXPECT_DOUBLE_EQ(fish.maxY(), 40);
  }
}

TEST_F(ProgressTest, LoadingPanelGrowsWithItsText) {
  kit::VXLoadingView empty{plat::Rect()};
  empty.show();
  EXPECT_EQ(empty.frame(), plat::Rect(0, 0, 320, 180));
  EXPECT_TRUE(empty.subviews().empty());

  kit::VXLoadingView brief{plat::Rect()};
  brief.setLabelText("Uploading");
  brief.show();
  EXPECT_EQ(brief.frame(), plat::Rect(0, 0, 320, 180));
  EXPECT_EQ(brief.waitingLabel()->frame(), plat::Rect(20, 32, 280, 116));

  std::string text;
  for (int i = 0; i < 10; ++i) text += "Loading, please wait... ";
  kit::VXLoadingView tall{plat::Rect()};
  tall.setLabelText(text);
  tall.show();
  const double th = tall.waitingLabel()->frame().height();
  EXPECT_GT(th, 116);
  // The label starts 32 down, so the panel is the label's height plus 32 above and 32 below; a 116
  // label gives the default 180.
  EXPECT_EQ(tall.frame(), plat::Rect(0, 0, 320, th + 64));
}

}  // namespace
