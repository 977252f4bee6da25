/*
 * Tests a Button's touch events and state, plus how Label and ImageView size themselves, all
 * inside the UiTest fixture's window. SetUp places one 100×40 button at (50, 50) and registers
 * three target callbacks. Each callback appends an event name to `events`, so a test reads the
 * order in which control events fired. Touches reach the button through the fixture's tap and drag
 * helpers, or directly through window->sendTouches.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace plat;

namespace {

class ControlTest : public vxtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    button = std::make_shared<Button>(Rect(50, 50, 100, 40));
    window->addSubview(button);
    // Each target is registered under `this`, so one removeTarget(this, ...) call can later drop
    // all three.
    button->addTarget(this, [this](Control&) { events.push_back("up-inside"); }, kControlEventTouchUpInside);
    button->addTarget(this, [this](Control&) { events.push_back("up-outside"); }, kControlEventTouchUpOutside);
    button->addTarget(this, [this](Control&) { events.push_back("down"); }, kControlEventTouchDown);
  }
  std::shared_ptr<Button> button;
  std::vector<std::string> events;
};

TEST_F(ControlTest, TapInsideSendsTouchDownThenUpInside) {
  // (100, 70) is the button's centre: x is 50 + 100/2 and y is 50 + 40/2.
  tap({100, 70});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up-inside"}));
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ControlTest, ReleaseFarOutsideIsUpOutsideButNearbyStillCounts) {
  // The button's bottom edge is at y 90, so a release at y 300 lies 210 points below it, while y
  // 150 lies only 60 below.
  drag({100, 70}, {100, 300});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up-outside"}));
  events.clear();
  drag({100, 70}, {100, 150});  // within the 70-point margin
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up-inside"}));
}

TEST_F(ControlTest, HighlightedWhileHeldAndDisabledControlsGetNothing) {
  // A Began touch with no end leaves the button held. The Cancelled touch after it ends the hold
  // with no up event.
  window->sendTouches({{0, {100, 70}, TouchPhase::Began}});
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_EQ(button->state(), kControlStateHighlighted);
  window->sendTouches({{0, {100, 70}, TouchPhase::Cancelled}});
  EXPECT_FALSE(button->isHighlighted());
  // Cleared because the Began touch above already recorded "down".
  events.clear();
  button->setEnabled(false);
  tap({100, 70});
  EXPECT_TRUE(events.empty());
  button->setEnabled(true);
  // kControlEventAllEvents drops every target registered under this, so a tap on the re-enabled
  // button reaches no callback.
  button->removeTarget(this, kControlEventAllEvents);
  tap({100, 70});
  EXPECT_TRUE(events.empty());
}

TEST_F(ControlTest, StateImagesAndTitlesFallBackToNormal) {
  auto normal = Image::create(4, 4, 2), pressed = Image::create(4, 4, 2);
  button->setBackgroundImage(normal, kControlStateNormal);
  button->setBackgroundImage(pressed, kControlStateHighlighted);
  button->setTitle(std::string("Store"), kControlStateNormal);
  EXPECT_EQ(button->currentBackgroundImage(), normal);
  button->setHighlighted(true);
  EXPECT_EQ(button->currentBackgroundImage(), pressed);
  EXPECT_EQ(button->currentTitle(), "Store");
  // The title was set only for the normal state, yet it still shows through titleLabel while the
  // button is highlighted.
  EXPECT_EQ(button->titleLabel()->text(), "Store");
  button->setHighlighted(false);
  button->setSelected(true);
  // Selected has no image of its own, so the normal image is expected.
  EXPECT_EQ(button->currentBackgroundImage(), normal);
  // The disabled state was never given an image, and the lookup falls back to the normal one.
  EXPECT_EQ(button->backgroundImageForState(kControlStateDisabled), normal);
}

TEST_F(ControlTest, LabelSizeToFitAndWrapping) {
  auto label = std::make_shared<Label>(Rect(0, 0, 10, 10));
  label->setFont(Font("DoctorSoosBold", 22));
  label->setText("Take Photo");
  label->sizeToFit();
  Size one = label->frame().size;
  EXPECT_GT(one.width, 60);
  EXPECT_LT(one.width, 200);
  EXPECT_GT(one.height, 20);
  label->setNumberOfLines(0);
  // With numberOfLines 0 the text may wrap, and a 60-point width bound forces the text onto more
  // than one line.
  Size wrapped = label->sizeThatFits({60, 1000});
  EXPECT_LE(wrapped.width, 60);
  EXPECT_GT(wrapped.height, one.height * 1.5);
}

TEST_F(ControlTest, ImageViewTakesItsImageSize) {
  auto img = Image::create(50, 30, 2);
  auto iv = std::make_shared<ImageView>(img);
  // The frame is the image's 50×30 pixels divided by the third argument 2, giving 25×15 points.
  EXPECT_EQ(iv->frame(), Rect(0, 0, 25, 15));
  EXPECT_FALSE(iv->isUserInteractionEnabled());
}

}  // namespace
