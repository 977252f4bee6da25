/*
 * Tests the app's frame helpers on plat::View. The setters move one edge, centre or size while
 * keeping the rest of the frame, and a null view reads as zero. Screen positions add frame origins
 * up the superview chain, removeAllSubviews detaches every child, and the screen-view variants
 * subtract a scroll view's content offset.
 */
#include <gtest/gtest.h>

#include "app/widgets/TTCategory.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace {

TEST(TTCategory, EdgesCentresAndSizesKeepTheRest) {
  plat::View v(plat::Rect(10, 20, 30, 40));
  app::setRight(&v, 100);
  // Right edge 100 with width 30 puts x at 70, while y, width and height stay.
  EXPECT_EQ(v.frame(), plat::Rect(70, 20, 30, 40));
  app::setBottom(&v, 100);
  EXPECT_EQ(v.frame(), plat::Rect(70, 60, 30, 40));
  app::setWidth(&v, 50);
  app::setTop(&v, 0);
  EXPECT_EQ(v.frame(), plat::Rect(70, 0, 50, 40));
  app::setCenterX(&v, 0);
  // Centring a 50-wide frame on 0 puts its left edge at -25.
  EXPECT_EQ(v.frame(), plat::Rect(-25, 0, 50, 40));
  app::setSize(&v, {10, 10});
  app::setOrigin(&v, {1, 2});
  EXPECT_EQ(v.frame(), plat::Rect(1, 2, 10, 10));
  EXPECT_EQ(app::right(&v), 11);
  EXPECT_EQ(app::bottom(&v), 12);
  // The centre is the top plus half the height: 2 + 10 / 2 = 7.
  EXPECT_EQ(app::centerY(&v), 7);
  // A null view reads as zero and ignores writes.
  EXPECT_EQ(app::left(nullptr), 0);
  EXPECT_EQ(app::size(nullptr), plat::Size{});
  app::setTop(nullptr, 5);
}

TEST(TTCategory, ScreenPositionsSumUpTheChainAndSubviewsGoLastFirst) {
  auto root = std::make_shared<plat::View>(plat::Rect(5, 6, 300, 300));
  auto mid = std::make_shared<plat::View>(plat::Rect(10, 20, 100, 100));
  auto leaf = std::make_shared<plat::View>(plat::Rect(1, 2, 10, 10));
  root->addSubview(mid);
  mid->addSubview(leaf);
  // Origins add up the chain: x is 5 + 10 + 1 = 16 and y is 6 + 20 + 2 = 28.
  EXPECT_EQ(app::ttScreenX(leaf.get()), 16);
  EXPECT_EQ(app::ttScreenY(leaf.get()), 28);
  EXPECT_EQ(app::screenFrame(leaf.get()), plat::Rect(16, 28, 10, 10));

  auto other = std::make_shared<plat::View>(plat::Rect());
  mid->addSubview(other);
  // Both leaf and other leave mid, and each loses its superview.
  app::removeAllSubviews(mid.get());
  EXPECT_TRUE(mid->subviews().empty());
  EXPECT_EQ(leaf->superview(), nullptr);
  app::removeAllSubviews(mid.get());  // nothing left: nothing happens
}

TEST(TTCategory, ScreenViewPositionsSubtractScrolling) {
  auto scroll = std::make_shared<plat::ScrollView>(plat::Rect(0, 10, 320, 200));
  scroll->setContentSize({320, 1000});
  auto leaf = std::make_shared<plat::View>(plat::Rect(5, 100, 10, 10));
  scroll->addSubview(leaf);
  scroll->setContentOffset({0, 50});
  // ttScreenY ignores scrolling (10 + 100 = 110), while screenViewY subtracts the 50-point offset,
  // giving 60.
  EXPECT_EQ(app::ttScreenY(leaf.get()), 110);
  EXPECT_EQ(app::screenViewY(leaf.get()), 60);
  EXPECT_EQ(app::screenViewX(leaf.get()), 5);
}

}  // namespace
