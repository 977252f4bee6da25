/*
 * Tests kit's buttons placed in the KitTest window, whose loop is advanced by hand and which
 * records every sound played. place() adds a button of any type and counts its touch-up-inside
 * actions in actions, while tap and release send touches through the window. The cases cover a
 * popup button that acts when its scale animation ends, how that animation's squash depends on
 * width, a zoom button's tint mask while held, a border button's outlined title label, and the
 * soundOff setting.
 */
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/OutlineLabel.h"
#include "kit/VXBorderButton.h"
#include "kit/VXButtonScaleAnimation.h"
#include "kit/VXPopupButton.h"
#include "kit/VXZoomButton.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

namespace {

class ButtonTest : public vxtest::KitTest {
 protected:
  template <typename B>
  std::shared_ptr<B> place(const plat::Rect& frame) {
    auto button = std::make_shared<B>(frame);
    window->addSubview(button);
    // The fixture itself is the target, so each touch-up-inside increments actions.
    button->addTarget(this, [this](plat::Control&) { ++actions; }, plat::kControlEventTouchUpInside);
    return button;
  }
  // Begins at down, waits 0.05 s, moves to up and ends there; the final advance(0) runs work that
  // the touch end queued.
  void release(plat::Point down, plat::Point up) {
    window->sendTouches({{0, down, plat::TouchPhase::Began}});
    loop().advance(0.05);
    window->sendTouches({{0, up, plat::TouchPhase::Moved}});
    window->sendTouches({{0, up, plat::TouchPhase::Ended}});
    loop().advance(0);
  }
  int actions = 0;
};

// The action arrives between 0.2 s and 0.3 s after the tap, matching the 0.25 s animation
// duration, and arrives only once.
TEST_F(ButtonTest, PopupButtonActsOnceWhenItsAnimationEnds) {
  auto button = place<kit::VXPopupButton>(plat::Rect(50, 50, 100, 60));
  tap({100, 80});
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(button->layer().animationForKey(kit::kButtonScaleAnimationKey));
  loop().advance(0.2);
  EXPECT_EQ(actions, 0);
  loop().advance(0.1);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(playedSounds.size(), 1u);  // the tap sound comes with the action
  loop().advance(1);
  EXPECT_EQ(actions, 1);

  // Released outside (beyond the control's margin): no animation, no action.
  release({100, 80}, {300, 500});
  loop().advance(1);
  EXPECT_EQ(actions, 1);

  // An animation replaced before its end sends nothing for that run.
  tap({100, 80});
  loop().advance(0.1);
  // The second tap at 0.1 s replaces the first run, so only the second run's end adds an action,
  // for a total of 2.
  tap({100, 80});
  loop().advance(0.4);
  EXPECT_EQ(actions, 2);
}

// The second keyframe holds the squash: width 80 gives 1.08 by 0.92, while width 79 gives 1.15 by
// 0.85, so buttons narrower than 80 squash harder.
TEST_F(ButtonTest, NarrowButtonsSquashHarder) {
  auto squash = [](double width) {
    auto a = kit::makeButtonScaleAnimation(width);
    // std::get throws if that keyframe is not a Transform3D.
    return std::get<plat::Transform3D>(a->values()[1]);
  };
  EXPECT_DOUBLE_EQ(squash(80).m11, 1.08);
  EXPECT_DOUBLE_EQ(squash(80).m22, 0.92);
  EXPECT_DOUBLE_EQ(squash(79).m11, 1.15);
  EXPECT_DOUBLE_EQ(squash(79).m22, 0.85);
  auto a = kit::makeButtonScaleAnimation(100);
  EXPECT_EQ(a->keyTimes(), (std::vector<double>{0, 0.4, 0.7, 1.0}));
  EXPECT_DOUBLE_EQ(a->duration(), 0.25);
}

// The left half of the background (x below 50) is opaque white and the rest is transparent, so the
// tint mask must follow the background's alpha.
TEST_F(ButtonTest, ZoomButtonTintsWhileHeldAndSnapsBack) {
  auto button = place<kit::VXZoomButton>(plat::Rect(50, 50, 100, 60));
  auto background = plat::Image::create(100, 60);
  for (int x = 0; x < 50; ++x)
    for (int y = 0; y < 60; ++y) background->setPixel(x, y, {255, 255, 255, 255});
  button->setBackgroundImage(background, plat::kControlStateNormal);
  window->sendTouches({{0, {100, 80}, plat::TouchPhase::Began}});
  loop().advance(0.1);
  ASSERT_TRUE(button->maskView());
  auto tint = button->maskView()->image();
  ASSERT_TRUE(tint);
  // Yellow where the background has alpha, nothing elsewhere.
  auto inside = tint->pixelAt(20, 30), outside = tint->pixelAt(tint->width() - 10, 30);
  EXPECT_GT(inside.a, 60);
  EXPECT_GT(inside.r, 200);
  EXPECT_LT(inside.b, 30);
  EXPECT_EQ(outside.a, 0);
  EXPECT_TRUE(button->layer().animationForKey(kit::kButtonScaleAnimationKey));
  window->sendTouches({{0, {100, 80}, plat::TouchPhase::Ended}});
  loop().advance(0);
  // On release the mask, the animation and the transform are all cleared at once, and the action
  // fires.
  EXPECT_FALSE(button->maskView());
  EXPECT_FALSE(button->layer().hasAnimations());
  EXPECT_TRUE(button->layer().transform().isIdentity());
  EXPECT_EQ(actions, 1);
}

// The title label is created on the first setTitle and reused afterwards; on setFrame it fills the
// button's bounds at origin zero, and a nullopt title clears its text.
TEST_F(ButtonTest, BorderButtonMakesOneTitleLabelThatFollowsTheFrame) {
  auto button = std::make_shared<kit::VXBorderButton>(plat::Rect(0, 0, 130, 50));
  button->setFrame(plat::Rect(0, 0, 140, 50));
  EXPECT_FALSE(button->titleLabel());
  button->setTitle(std::string("One"));
  auto label = button->titleLabel();
  button->setTitle(std::string("Two"));
  EXPECT_EQ(button->titleLabel(), label);
  EXPECT_EQ(label->text(), "Two");
  EXPECT_EQ(label->strokeColor(), plat::Color::black());
  EXPECT_EQ(label->textColor(), plat::Color::white());
  button->setFrame(plat::Rect(10, 10, 200, 60));
  EXPECT_EQ(label->frame(), plat::Rect(0, 0, 200, 60));
  button->setTitle(std::nullopt);
  EXPECT_FALSE(label->hasText());
}

TEST_F(ButtonTest, SoundOffSilencesEveryButton) {
  auto button = place<kit::VXButton>(plat::Rect(50, 50, 100, 60));
  // With soundOff set the action still fires, but no sound is played.
  plat::UserDefaults::standard().setBool(true, "soundOff");
  tap({100, 80});
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(playedSounds.empty());
  plat::UserDefaults::standard().setBool(false, "soundOff");
  tap({100, 80});
  EXPECT_EQ(actions, 2);
  ASSERT_EQ(playedSounds.size(), 1u);  // release and action overlap: the second is dropped
  EXPECT_NE(playedSounds[0].find("bt_music.wav"), std::string::npos);
}

}  // namespace
