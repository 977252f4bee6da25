// The store button: its "new" badge and the hidden 3 s long press into the
// review catalogue, on the virtual clock.

#include <gtest/gtest.h>

#include "kit/OutlineLabel.h"
#include "kit/VXAppDelegateServices.h"
#include "kit/VXViewController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "store/VXStoreButton.h"
#include "store/VXStoreHomeScreen.h"
#include "support/ScreenRouterStandIn.h"
#include "support/TestEnvironment.h"

namespace storebuttontest {

class Home : public kit::VXViewController, public store::VXStoreHomeScreen {
 public:
  void showStoreNewMark(bool) override {}
  bool isReviewingApp() const override { return false; }
  void entryStoreReview() override { ++reviews; }
  int reviews = 0;
};

// Fixture that makes itself the shared app-delegate services for its lifetime, so the button
// reaches the navigation controller whose root is Home; it puts the button in a window the size of
// the main screen and counts touch-up-inside taps.
class StoreButtonTest : public vxtest::VexloTest, public kit::VXAppDelegateServices {
 protected:
  StoreButtonTest() {
    // The earlier shared services are kept so the destructor can put them back for later tests.
    previous_ = kit::VXAppDelegateServices::shared();
    kit::VXAppDelegateServices::setShared(this);
    window->addSubview(button);
    button->setTitle(std::string("Store"));
    button->addTarget(this, [this](plat::Control&) { ++taps; }, plat::kControlEventTouchUpInside);
  }
  ~StoreButtonTest() override { kit::VXAppDelegateServices::setShared(previous_); }
  void playMusic() override {}
  void pauseMusic() override {}
  plat::NavigationController* navigationController() const override { return nav.get(); }

  // Both helpers use touch id 0 at the button's centre, so up() ends the touch that down() began.
  void down() { window->sendTouches({{0, centre(), plat::TouchPhase::Began}}); }
  void up() { window->sendTouches({{0, centre(), plat::TouchPhase::Ended}}); }
  plat::Point centre() const { return {button->frame().midX(), button->frame().midY()}; }

  std::shared_ptr<plat::Window> window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
  std::shared_ptr<Home> home = std::make_shared<Home>();
  std::shared_ptr<plat::NavigationController> nav = std::make_shared<plat::NavigationController>(home);
  // The badge test's expected origin is built from this 235 width: the badge is centred on (225,
  // 10), so a badge 20 wide and 20 high sits at (215, 0).
  std::shared_ptr<store::VXStoreButton> button =
      std::make_shared<store::VXStoreButton>(plat::Rect(43, 406, 235, 70));
  int taps = 0;

 private:
  kit::VXAppDelegateServices* previous_ = nullptr;
  vxtest::ScreenRouterStandIn router_;
};

TEST_F(StoreButtonTest, HoldingThreeSecondsEntersTheReviewCatalogueInsteadOfTheStore) {
  struct Case {
    double hold;
    int taps, reviews;
  } cases[] = {{0.1, 1, 0}, {2.9, 1, 0}, {3.0, 0, 1}, {5.0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hold);
    // Both counters are reset in each case because one fixture serves the whole loop.
    taps = home->reviews = 0;
    down();
    loop().advance(c.hold);
    // Once the long press has fired, and before the finger lifts, the pressed mask and the "Button
    // Scale" animation must already be gone.
    if (c.reviews) {
      EXPECT_FALSE(button->maskView()) << "the pressed look is gone";
      EXPECT_FALSE(button->layer().animationForKey("Button Scale"));
    }
    up();
    // The extra 0.1 s lets work queued by the release run before the counters are checked.
    loop().advance(0.1);
    EXPECT_EQ(taps, c.taps);
    EXPECT_EQ(home->reviews, c.reviews);
    EXPECT_FALSE(button->isLongPress());
    EXPECT_FALSE(button->hasLongPressTimer());
    EXPECT_FALSE(button->isHighlighted()) << "no pressed look is left behind";
    EXPECT_FALSE(button->isTracking());
  }
}

// Two 2 s holds do not add up: the second touch starts a fresh count, so review fires only 3 s
// into the second hold, and the first release is the one tap.
TEST_F(StoreButtonTest, ASecondTouchRestartsTheCount) {
  down();
  loop().advance(2.0);
  up();
  down();
  loop().advance(2.0);
  EXPECT_EQ(home->reviews, 0);
  loop().advance(1.0);
  EXPECT_EQ(home->reviews, 1);
  up();
  EXPECT_EQ(taps, 1);
}

// A cancelled touch stops the count, and once another screen is pushed above Home even a 3.5 s
// hold enters nothing.
TEST_F(StoreButtonTest, CancelledTouchOrAnotherTopScreenEntersNothing) {
  down();
  window->sendTouches({{0, centre(), plat::TouchPhase::Cancelled}});
  loop().advance(4.0);
  EXPECT_EQ(home->reviews, 0);

  nav->pushViewController(std::make_shared<kit::VXViewController>(), false);
  loop().advance(0.1);
  down();
  loop().advance(3.5);
  up();
  EXPECT_EQ(home->reviews, 0);
  EXPECT_EQ(taps, 0) << "the release after a long press sends nothing";
}

// Showing the mark while it is shown reuses the same badge and adds no subviews; hiding removes it
// from the button; showing it again builds a new badge, and a true second argument adds the pulse.
TEST_F(StoreButtonTest, BadgeIsMadeOnceWhileShownAndAfreshAfterHiding) {
  button->showNewMark(true, false);
  auto badge = button->newImageViewIfMade();
  ASSERT_TRUE(badge);
  const size_t views = button->subviews().size();
  button->showNewMark(true, false);
  EXPECT_EQ(button->newImageViewIfMade(), badge);
  EXPECT_EQ(button->subviews().size(), views);
  EXPECT_FALSE(badge->layer().animationForKey(store::VXStoreButton::kBadgePulseKey));
  const plat::Size size = badge->frame().size;
  EXPECT_EQ(badge->frame().origin, plat::Point(235 - size.width / 2 - 10, 10 - size.height / 2));
  EXPECT_EQ(button->newLableIfMade()->frame(), badge->frame());
  EXPECT_EQ(button->newLableIfMade()->text(), "new");

  button->showNewMark(false, false);
  EXPECT_FALSE(button->newImageViewIfMade());
  EXPECT_FALSE(button->newLableIfMade());
  EXPECT_FALSE(badge->superview());

  button->showNewMark(true, true);
  ASSERT_TRUE(button->newImageViewIfMade());
  EXPECT_NE(button->newImageViewIfMade(), badge);
  auto pulse = std::dynamic_pointer_cast<plat::KeyframeAnimation>(
      button->newImageViewIfMade()->layer().animationForKey(store::VXStoreButton::kBadgePulseKey));
  ASSERT_TRUE(pulse);
  // Key times are fractions of the 0.45 s duration, so 0.2667 falls near 0.12 s; advancing 0.5 s
  // passes the end, after which the pulse is no longer on the layer.
  EXPECT_DOUBLE_EQ(pulse->duration(), 0.45);
  EXPECT_EQ(pulse->keyTimes(), (std::vector<double>{0, 0.2667, 0.5, 0.7, 0.8667, 1.0}));
  loop().advance(0.5);
  EXPECT_FALSE(button->newImageViewIfMade()->layer().animationForKey(store::VXStoreButton::kBadgePulseKey));
}

}  // namespace storebuttontest
