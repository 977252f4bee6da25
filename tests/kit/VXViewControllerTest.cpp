/*
 * Drives screen transitions through a fake run loop and checks the overlay each one puts on the
 * window. The overlay is tagged kFadeViewTag and closes an iris over the current screen in 0.25 s.
 * The navigation stack changes while the iris is closed, then it reopens over the new top screen
 * in another 0.25 s and is removed. RecordingScreen logs its fade callbacks into the fixture's
 * shared log, so tests can check their order and which screen got each one. The last test checks
 * which screens play or pause background music.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KitFixture.h"
#include "kit/VXFadeAniView.h"
#include "kit/VXViewController.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/ImageView.h"

using kit::VXFadeAniView;
using kit::VXViewController;

namespace {

// Logs each fade callback as "name.fadeIn" or "name.fadeOut" and then calls the base, so the stack
// change and the overlay removal still happen.
class RecordingScreen : public VXViewController {
 public:
  // The log is borrowed from the fixture, which outlives both screens.
  explicit RecordingScreen(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void fadeInAnimationFinshed(const std::shared_ptr<plat::ViewController>& target) override {
    log_->push_back(name_ + ".fadeIn");
    VXViewController::fadeInAnimationFinshed(target);
  }
  void fadeOutAnimationFinshed(const std::shared_ptr<plat::ViewController>& target) override {
    log_->push_back(name_ + ".fadeOut");
    VXViewController::fadeOutAnimationFinshed(target);
  }
  bool pausesBackgroundMusic() const override { return pauses; }
  bool pauses = false;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class CameraLikeScreen : public VXViewController {
 public:
  bool pausesBackgroundMusic() const override { return true; }
};

class TransitionTest : public vxtest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    a = std::make_shared<RecordingScreen>(&log, "A");
    b = std::make_shared<RecordingScreen>(&log, "B");
    showNavigation(a);
  }
  // Fails the test if more than one tagged view is on the window, which is how overlay reuse is
  // checked; returns null when there is none.
  std::shared_ptr<VXFadeAniView> overlay() {
    std::shared_ptr<VXFadeAniView> found;
    int count = 0;
    for (const auto& v : window->subviews()) {
      if (v->tag() == VXViewController::kFadeViewTag) {
        ++count;
        found = std::dynamic_pointer_cast<VXFadeAniView>(v);
      }
    }
    EXPECT_LE(count, 1);
    return found;
  }
  std::vector<std::string> log;
  std::shared_ptr<RecordingScreen> a, b;
};

void expectRectNear(const plat::Rect& actual, const plat::Rect& expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
  EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
  EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

TEST_F(TransitionTest, PushClosesTheIrisChangesTheStackAndReopens) {
  a->pushInViewController(b, true);
  // t = 0: the overlay is up, the star open, the bars parked 240 in.
  auto fade = overlay();
  ASSERT_TRUE(fade);
  EXPECT_FALSE(window->isUserInteractionEnabled());
  EXPECT_EQ(fade->maskImageView()->transform(),
            plat::AffineTransform::scaling(VXFadeAniView::kClosedScale, VXFadeAniView::kClosedScale).rotated(M_PI / 2));
  auto start = fade->maskImageView()->layer().presentation().transform.affineTransform();
  // The presentation transform's a component is still 8 while the model already holds the closed
  // value, so the iris animates from open to closed.
  EXPECT_NEAR(start.a, 8, 1e-9);
  const auto parked = VXFadeAniView::parkedBarFrames({320, 568}, 240);
  expectRectNear(fade->bars()[0]->layer().presentation().frame(), parked[0]);
  expectRectNear(parked[0], plat::Rect(-840, -476, 2000, 0));
  EXPECT_EQ(nav->topViewController(), a.get());

  // t = 0.25: closed; the stack changed under it; the reopening starts.
  loop().advance(0.25);
  EXPECT_EQ(log, (std::vector<std::string>{"A.fadeIn"}));
  EXPECT_EQ(nav->topViewController(), b.get());
  ASSERT_EQ(overlay(), fade);
  // A 120 by 120 star centred on the 320 by 568 window's centre, (160, 284).
  const plat::Rect star(160 - 60, 284 - 60, 120, 120);
  const auto closed = VXFadeAniView::closedBarFrames({320, 568}, star);
  // The bars overlap the star by 10: the top bar reaches 234 against the star's top at 224, and
  // the right bar starts at 210 against its right edge at 220.
  expectRectNear(closed[0], plat::Rect(0, 0, 320, 234));
  expectRectNear(closed[3], plat::Rect(210, 224, 110, 120));
  for (size_t i = 0; i < 4; ++i) expectRectNear(fade->bars()[i]->layer().presentation().frame(), closed[i]);

  // The closed iris: dark blue everywhere outside the star.
  plat::Compositor compositor;
  const auto& frame = compositor.renderView(*window);
  for (auto [x, y] : {std::pair{10, 10}, {630, 10}, {10, 1120}, {630, 1120}, {320, 300}}) {
    EXPECT_EQ(frame->pixelAt(x, y), (plat::RGBA8{14, 40, 69, 255})) << x << "," << y;
  }

  // t = 0.5: open again over B, the overlay gone, touches back on.
  loop().advance(0.25);
  // A fades in, and B, the new top screen, gets the fade-out that ends the transition.
  EXPECT_EQ(log, (std::vector<std::string>{"A.fadeIn", "B.fadeOut"}));
  EXPECT_FALSE(overlay());
  EXPECT_TRUE(window->isUserInteractionEnabled());
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(TransitionTest, PopToPlaysTheIrisEvenUnanimatedAndReusesTheOverlay) {
  a->pushInViewController(b, false);
  loop().advance(0.6);
  log.clear();
  b->popToViewController(a, false);
  EXPECT_TRUE(b->isBack());
  // A second transition started meanwhile reuses the one overlay.
  b->getFadeView();
  ASSERT_TRUE(overlay());
  EXPECT_EQ(nav->topViewController(), b.get());
  loop().advance(0.25);
  EXPECT_EQ(nav->topViewController(), a.get());
  EXPECT_FALSE(b->isBack());
  loop().advance(0.25);
  // The new top screen, not the one that started, removes the overlay.
  EXPECT_EQ(log, (std::vector<std::string>{"B.fadeIn", "A.fadeOut"}));
  EXPECT_FALSE(overlay());
}

TEST_F(TransitionTest, BackActionAloneOnTheStackPlaysNoIris) {
  a->backAction();
  EXPECT_FALSE(overlay());
  a->pushInViewController(b, true);
  loop().advance(0.6);
  b->backAction();
  ASSERT_TRUE(overlay());
  loop().advance(0.6);
  EXPECT_EQ(nav->topViewController(), a.get());
  EXPECT_FALSE(overlay());
}

TEST_F(TransitionTest, GoingBackFromAScreenOnlyTheStackHoldsIsSafe) {
  // The popped screen is released inside its own transition callback; the
  // sanitizer build fails here if it is touched after that.
  std::weak_ptr<RecordingScreen> weakB = b;
  a->pushInViewController(b, false);
  b.reset();
  loop().advance(0.6);
  weakB.lock()->backAction();
  loop().advance(0.6);
  EXPECT_EQ(nav->topViewController(), a.get());
  EXPECT_TRUE(weakB.expired());
}

TEST_F(TransitionTest, MusicFollowsTheScreenAndTheSoundSetting) {
  services.calls.clear();
  a->viewDidAppear(false);
  plat::UserDefaults::standard().setBool(true, "soundOff");
  a->viewDidAppear(false);
  plat::UserDefaults::standard().setBool(false, "soundOff");
  CameraLikeScreen camera;
  camera.viewDidAppear(false);
  // One play for the first appearance; the soundOff setting then pauses even a screen that does
  // not ask to pause; the camera-like screen pauses although sound is back on.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"play", "pause", "pause"}));
}

}  // namespace
