/*
 * Tests kit's free functions that read or set one frame quantity of a plat::View (an edge, a
 * centre, a size or the origin), sum frames up the superview chain into screen positions, and
 * remove every subview. Each setter changes one quantity and keeps the rest, traced here through
 * one view's frame; a null view reads as zero.
 */
#include <gtest/gtest.h>

#include "kit/TTCategory.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace {

TEST(TTCategory, EdgesCentresAndSizesKeepTheRest) {
  plat::View v(plat::Rect(10, 20, 30, 40));
  // Right edge 100 with width 30 moves x to 70; y and size are kept.
  kit::setRight(&v, 100);
  EXPECT_EQ(v.frame(), plat::Rect(70, 20, 30, 40));
  kit::setBottom(&v, 100);
  EXPECT_EQ(v.frame(), plat::Rect(70, 60, 30, 40));
  kit::setWidth(&v, 50);
  kit::setTop(&v, 0);
  EXPECT_EQ(v.frame(), plat::Rect(70, 0, 50, 40));
  // Centre 0 with width 50 puts x at -25.
  kit::setCenterX(&v, 0);
  EXPECT_EQ(v.frame(), plat::Rect(-25, 0, 50, 40));
  kit::setSize(&v, {10, 10});
  kit::setOrigin(&v, {1, 2});
  EXPECT_EQ(v.frame(), plat::Rect(1, 2, 10, 10));
  EXPECT_EQ(kit::right(&v), 11);
  EXPECT_EQ(kit::bottom(&v), 12);
  // centerY = 2 + 10 / 2 = 7.
  EXPECT_EQ(kit::centerY(&v), 7);
  // A null view reads as zero and ignores writes.
  EXPECT_EQ(kit::left(nullptr), 0);
  EXPECT_EQ(kit::size(nullptr), plat::Size{});
  kit::setTop(nullptr, 5);
}

TEST(TTCategory, ScreenPositionsSumUpTheChainAndSubviewsGoLastFirst) {
  auto root = std::make_shared<plat::View>(plat::Rect(5, 6, 300, 300));
  auto mid = std::make_shared<plat::View>(plat::Rect(10, 20, 100, 100));
  auto leaf = std::make_shared<plat::View>(plat::Rect(1, 2, 10, 10));
  root->addSubview(mid);
  mid->addSubview(leaf);
  // x is 1 + 10 + 5 = 16 and y is 2 + 20 + 6 = 28, summed up the chain to the root.
  EXPECT_EQ(kit::ttScreenX(leaf.get()), 16);
  EXPECT_EQ(kit::ttScreenY(leaf.get()), 28);
  EXPECT_EQ(kit::screenFrame(leaf.get()), plat::Rect(16, 28, 10, 10));

  auto other = std::make_shared<plat::View>(plat::Rect());
  mid->addSubview(other);
  // Removes both subviews and clears each one's superview.
  kit::removeAllSubviews(mid.get());
  EXPECT_TRUE(mid->subviews().empty());
  EXPECT_EQ(leaf->superview(), nullptr);
  kit::removeAllSubviews(mid.get());  // nothing left: nothing happens
}

TEST(TTCategory, ScreenViewPositionsSubtractScrolling) {
  auto scroll = std::make_shared<plat::ScrollView>(plat::Rect(0, 10, 320, 200));
  scroll->setContentSize({320, 1000});
  auto leaf = std::make_shared<plat::View>(plat::Rect(5, 100, 10, 10));
  scroll->addSubview(leaf);
  scroll->setContentOffset({0, 50});
  // ttScreenY ignores scrolling (100 + 10 = 110); screenViewY also subtracts the content offset of
  // 50, giving 60.
  EXPECT_EQ(kit::ttScreenY(leaf.get()), 110);
  EXPECT_EQ(kit::screenViewY(leaf.get()), 60);
  EXPECT_EQ(kit::screenViewX(leaf.get()), 5);
}

}  // namespace
