/*
 * Drives a real Carousel inside the kit test window on a virtual clock, sending synthetic touches
 * and stepping time. It checks layout, animated scrolling, rubber-band dragging, flings, taps,
 * item edits and change notifications. Pages is both data source and delegate: it supplies three
 * 200 by 150 views on a 210-point item width without wrapping, and records every callback for the
 * tests to count. StoppingCarousel changes the tap handler so that a tap during deceleration stops
 * on the tapped item. SetUp adds the carousel to the window, wires Pages in, and advances the
 * clock 0.05 s before each test runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KitFixture.h"
#include "kit/Carousel.h"
#include "platform/ui/TapGestureRecognizer.h"

using kit::Carousel;

namespace {

class Pages : public kit::CarouselDataSource, public kit::CarouselDelegate {
 public:
  int numberOfItemsInCarousel(Carousel&) override { return count; }
  std::shared_ptr<plat::View> viewForItemAtIndex(Carousel&, int) override {
    return std::make_shared<plat::View>(plat::Rect(0, 0, 200, 150));
  }
  std::optional<double> carouselItemWidth(Carousel&) override { return 210; }
  std::optional<bool> carouselShouldWrap(Carousel&) override { return false; }
  void carouselDidScroll(Carousel&) override { ++scrolls; }
  // Reads the index at the moment of each update, giving the sequence of items the carousel passes
  // through.
  void carouselCurrentItemIndexUpdated(Carousel& c) override { indexes.push_back(c.currentItemIndex()); }
  void carouselDidEndScrollingAnimation(Carousel&) override { ++scrollEnds; }
  void carouselDidEndDecelerating(Carousel&) override { ++decelerationEnds; }
  void didSelectItemAtIndex(Carousel&, int index) override { selected.push_back(index); }
  // Read on every count request, so tests change it to match an edit before the carousel asks
  // again.
  int count = 3;
  int scrolls = 0, scrollEnds = 0, decelerationEnds = 0;
  std::vector<int> indexes, selected;
};

// Stops a moving carousel on the tapped item, as the store's and the
// picker's carousels do.
class StoppingCarousel : public Carousel {
 public:
  using Carousel::Carousel;
  void didTap(plat::GestureRecognizer& recognizer) override {
    // Outside deceleration the base tap handling runs; during it, the index returned by
    // stopScrollOnTappedItem is recorded, even when that is kNotFound.
    if (!isDecelerating()) return Carousel::didTap(recognizer);
    stoppedOn.push_back(stopScrollOnTappedItem(recognizer));
  }
  std::vector<int> stoppedOn;
};

class CarouselTest : public vxtest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The frame is 320 wide and spans y 100 to 300, so touches at x 160 and y 200 hit its centre.
    carousel = std::make_shared<StoppingCarousel>(plat::Rect(0, 100, 320, 200));
    window->addSubview(carousel);
    carousel->setDelegate(&pages);
    carousel->setDataSource(&pages);
    loop().advance(0.05);
  }
  void TearDown() override {
    carousel->removeFromSuperview();
    carousel.reset();
    KitTest::TearDown();
  }
  // Sends a Began touch, then Moved touches interpolated linearly from start to end, advancing the
  // clock by step before each, and finishes with Ended at the end point. The gesture lasts steps *
  // step seconds, which sets the release speed.
  void drag(plat::Point from, plat::Point to, int steps, double step) {
    window->sendTouches({{0, from, plat::TouchPhase::Began}});
    for (int i = 1; i <= steps; ++i) {
      loop().advance(step);
      const double f = double(i) / steps;
      window->sendTouches({{0, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, plat::TouchPhase::Moved}});
    }
    window->sendTouches({{0, to, plat::TouchPhase::Ended}});
  }
  // Reads the x translation (m41) of the item's container layer, where the carousel placed that
  // item relative to the current one.
  double itemX(int index) { return carousel->itemViewAtIndex(index)->superview()->layer().transform().m41; }
  Pages pages;
  std::shared_ptr<StoppingCarousel> carousel;
};

TEST_F(CarouselTest, LoadsItemsAndPlacesThemAlongX) {
  EXPECT_EQ(carousel->numberOfItems(), 3);
  EXPECT_EQ(carousel->itemWidth(), 210);
  EXPECT_EQ(carousel->indexesForVisibleItems(), (std::vector<int>{0, 1, 2}));
  // At offset 0, each item sits at its index times 210.
  EXPECT_DOUBLE_EQ(itemX(1), 210);
  EXPECT_DOUBLE_EQ(itemX(2), 420);
  EXPECT_EQ(carousel->indexOfItemView(carousel->itemViewAtIndex(1).get()), 1);
  EXPECT_EQ(carousel->indexOfItemView(carousel.get()), Carousel::kNotFound);
  // Only the centred item takes touches.
  EXPECT_TRUE(carousel->itemViewAtIndex(0)->isUserInteractionEnabled());
  EXPECT_FALSE(carousel->itemViewAtIndex(1)->isUserInteractionEnabled());
}

TEST_F(CarouselTest, AnimatedScrollEasesToTheItemInPointFourSeconds) {
  carousel->scrollToItemAtIndex(2, true);
  loop().advance(0.2);
  // The scroll lasts 0.4 s. At 0.2 s the eased offset is near 210, and by 0.45 s it has reached
  // 420, with one end callback and the index reported at item 1 and then at item 2.
  EXPECT_NEAR(carousel->scrollOffset(), 210, 15);  // half way at half time
  loop().advance(0.25);
  EXPECT_DOUBLE_EQ(carousel->scrollOffset(), 420);
  EXPECT_EQ(carousel->currentItemIndex(), 2);
  EXPECT_EQ(pages.scrollEnds, 1);
  EXPECT_EQ(pages.indexes, (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(itemX(2), 0);
  loop().advance(0.5);
  EXPECT_FALSE(carousel->isAnimating());
}

TEST_F(CarouselTest, DraggingPastTheEndSlowsAndSettlesBack) {
  // Twenty 0.05 s steps make a slow 200-point drag, so the release does not fling and the carousel
  // springs back to 0 within 0.5 s.
  drag({100, 200}, {300, 200}, 20, 0.05);  // slowly rightwards: before item 0
  EXPECT_LT(carousel->scrollOffset(), 0);
  EXPECT_GE(carousel->scrollOffset(), -210);
  EXPECT_GT(carousel->scrollOffset(), -190);  // ever more slowly past the end
  loop().advance(0.5);
  EXPECT_DOUBLE_EQ(carousel->scrollOffset(), 0);
}

TEST_F(CarouselTest, FlingStopsExactlyOnAnItem) {
  // 150 points in 5 * 0.016 = 0.08 s is about 1875 points per second, well above two 210-point
  // items per second, so the carousel glides.
  drag({300, 200}, {150, 200}, 5, 0.016);  // fast leftwards
  EXPECT_TRUE(carousel->isDecelerating() || carousel->isScrolling());
  loop().advance(3);
  const double offset = carousel->scrollOffset();
  EXPECT_DOUBLE_EQ(std::fmod(offset, 210.0), 0.0);
  EXPECT_GT(offset, 0);
  EXPECT_LE(offset, 420);
}

TEST_F(CarouselTest, TapDuringAFlingStopsAtOnceOnTheTappedItem) {
  drag({300, 200}, {150, 200}, 5, 0.016);
  loop().advance(0.05);
  ASSERT_TRUE(carousel->isDecelerating());
  // x 160 is the carousel's centre, so the tap lands on whichever item is centred at that moment.
  tap({160, 200});
  ASSERT_EQ(carousel->stoppedOn.size(), 1u);
  const int index = carousel->stoppedOn.front();
  ASSERT_NE(index, Carousel::kNotFound);
  EXPECT_FALSE(carousel->isDecelerating());
  EXPECT_DOUBLE_EQ(carousel->scrollOffset(), index * 210.0);  // no easing
  loop().advance(3);
  EXPECT_DOUBLE_EQ(carousel->scrollOffset(), index * 210.0);

  plat::TapGestureRecognizer unattached;  // a tap on no item
  EXPECT_EQ(carousel->stopScrollOnTappedItem(unattached), Carousel::kNotFound);
}

TEST_F(CarouselTest, TapOnASideItemCentresAndSelectsIt) {
  // Item 1's 200-point view is centred at 160 + 210 = 370 and spans 270 to 470, so x 310 lands on
  // it. Selection is reported at once, and the centring finishes within 0.5 s.
  tap({160 + 210 - 60, 200});  // on item 1, right of the centre
  EXPECT_EQ(pages.selected, std::vector<int>{1});
  loop().advance(0.5);
  EXPECT_EQ(carousel->currentItemIndex(), 1);
}

TEST_F(CarouselTest, EditsChangeTheCountsAndSameValuesDoNotRelayOut) {
  carousel->removeItemAtIndex(1, false);
  EXPECT_EQ(carousel->numberOfItems(), 2);
  EXPECT_EQ(carousel->numberOfVisibleItems(), 2);
  // The carousel keeps its own count after an edit, so the source is brought to 2 before the
  // insert.
  pages.count = 2;
  carousel->insertItemAtIndex(0, true);
  EXPECT_EQ(carousel->numberOfItems(), 3);
  EXPECT_EQ(carousel->numberOfVisibleItems(), 3);
  loop().advance(0.5);
  carousel->removeItemAtIndex(0, true);
  loop().advance(0.5);
  EXPECT_EQ(carousel->numberOfItems(), 2);

  // Setting the type, offsets and delegate to values already held must not raise
  // carouselDidScroll; switching to the rotary type does.
  const int before = pages.scrolls;
  carousel->setType(kit::CarouselTypeLinear);
  carousel->setContentOffset({});
  carousel->setViewpointOffset({});
  carousel->setDelegate(&pages);
  EXPECT_EQ(pages.scrolls, before);
  carousel->setType(kit::CarouselTypeRotary);
  EXPECT_GT(pages.scrolls, before);
}

}  // namespace
