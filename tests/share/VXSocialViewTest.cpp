/*
 * Exercises the share overlay VXSocialView and its tile panel VXSharePhotoView on the ShareTest
 * fixture's window, top controller, event log and share object. A test shows an overlay, steps the
 * loop's clock through its entrance and exit, and checks frames, keyframe timings, whether the
 * window takes touches, and which share road, if any, the event log records. Tiles are found by
 * tag as kTileTagBase plus their index, and taps aim at the middle of each tile's button.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShareFixture.h"
#include "kit/VXZoomButton.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MailComposeViewController.h"
#include "share/VXShareButton.h"
#include "share/VXSharePhotoView.h"
#include "share/VXSharingService.h"
#include "share/VXSocialView.h"

namespace {

using share::VXSharePhotoView;
using share::VXSocialView;

// Fixture helpers for showing the overlay and finding its tiles, buttons and keyframe animations.
class VXSocialViewTest : public sharetest::ShareTest {
 protected:
  // An overlay over `frame` on the window, entering.
  std::shared_ptr<VXSocialView> show(plat::Rect frame = plat::Rect(0, 0, 320, 568)) {
    // The overlay is placed on the window before animationShow, so the entrance starts with it
    // already attached.
    auto overlay = std::make_shared<VXSocialView>(frame, shareObject);
    window->addSubview(overlay);
    overlay->animationShow();
    return overlay;
  }
  plat::View& tile(const VXSocialView& overlay, int index) {
    // Tile i has tag kTileTagBase + i. The result is dereferenced without a check, so a missing
    // tag is not caught here.
    return *overlay.shareView()->viewWithTag(VXSharePhotoView::kTileTagBase + index);
  }
  // The middle of a view, in window points.
  static plat::Point middleOf(const plat::View& view) {
    return view.convertPointTo({view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
  }
  static plat::Point tileButton(plat::View& tileView) {
    // The tile is cast to VXShareButton unchecked. The tap goes to the middle of its share button,
    // not the middle of the tile.
    return middleOf(*static_cast<share::VXShareButton&>(tileView).shareBt());
  }
  static std::shared_ptr<plat::KeyframeAnimation> keyframes(const plat::View& view, const char* key) {
    // Null when nothing runs under the key or the animation there is not a keyframe one.
    return std::dynamic_pointer_cast<plat::KeyframeAnimation>(view.layer().animationForKey(key));
  }
  static void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    // The tolerance is 1e-4 because the expected times are written to five decimals.
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << "key time " << i;
  }
};

TEST_F(VXSocialViewTest, LaysThePanelMascotAndCloseButtonOnTallAndShortScreens) {
  const char* captions[] = {"Gleamrix", "Facebook", "Twitter", "Dropbox", "Instagram",
                            "Flickr",   "Tumblr",   "Email",   "Other"};
  // A tall and a short screen; the panel's layout is checked as the same on both.
  for (double height : {568.0, 480.0}) {
    SCOPED_TRACE(height);
    auto overlay = show(plat::Rect(0, 0, 320, height));
    loop().advance(1.5);
    EXPECT_EQ(overlay->alphaView()->frame(), plat::Rect(0, 0, 320, height));
    EXPECT_NEAR(overlay->alphaView()->alpha(), 0.6, 1e-9);
    // The 400-point panel sits at height − 370, so on 568 its top is at 198 and 30 points hang
    // below the screen.
    EXPECT_EQ(overlay->shareView()->frame(), plat::Rect(0, height - 370, 320, 400)) << "its last 30 points below";
    EXPECT_EQ(overlay->shareView()->titleLabel()->text(), "Share to");
    const plat::Size mascot = overlay->vexloIconView()->bounds().size;
    EXPECT_GT(mascot.width, 0);
    // The mascot's top is 52 points above the panel's top edge, at its left side. The close button
    // ends at the right edge: 256 + 64 = 320.
    EXPECT_EQ(overlay->vexloIconView()->frame(), plat::Rect(0, -52, mascot.width, mascot.height));
    EXPECT_EQ(overlay->closeBt()->frame(), plat::Rect(256, -20, 64, 64));
    const auto& parts = overlay->shareView()->subviews();
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts[parts.size() - 2], overlay->vexloIconView()) << "the close button in front, the mascot behind it";
    EXPECT_EQ(parts.back(), overlay->closeBt());
    for (int i = 0; i < 9; ++i) {
      auto& t = static_cast<share::VXShareButton&>(tile(*overlay, i));
      // Three columns of 100 points after a 5-point margin. For example, tile 5 is in column 2,
      // row 1, so at (205, 160).
      EXPECT_EQ(t.frame(), plat::Rect(5 + 100 * (i % 3), 60 + 100 * (i / 3), 100, 100)) << i;
      EXPECT_EQ(t.shareStyle(), i);
      EXPECT_EQ(t.titleLabel()->text(), captions[i]);
      EXPECT_EQ(t.titleLabel()->frame(), plat::Rect(0, 70, 100, 30));
      ASSERT_TRUE(t.shareBt());
      EXPECT_EQ(t.shareBt()->frame().y(), 5);
      EXPECT_NEAR(t.shareBt()->frame().midX(), 50, 1e-9) << "the picture is centred";
    }
    // Removed before the next height, so each pass starts with a fresh overlay.
    overlay->removeShareView();
  }
}

TEST_F(VXSocialViewTest, EntranceSlidesThePanelUpWithTheWindowBlindForItsFifthOfASecond) {
  auto overlay = show();
  EXPECT_FALSE(window->isUserInteractionEnabled());
  // 878 is the centre's start. The final centre is 198 + 200 = 398, and it starts 480 lower, which
  // is the panel's 400 points plus 80.
  EXPECT_NEAR(overlay->shareView()->layer().presentation().position.y, 198 + 200 + 480, 1e-6)
      << "it starts out of sight, its height and 80 points down";
  // A tap meanwhile reaches nothing.
  tap(tileButton(tile(*overlay, 7)));
  // The window stays blind until the entrance's 0.2 s has passed, so the tap made meanwhile opened
  // nothing.
  loop().advance(0.1);
  EXPECT_FALSE(window->isUserInteractionEnabled());
  loop().advance(0.1);
  EXPECT_TRUE(window->isUserInteractionEnabled());
  EXPECT_NEAR(overlay->shareView()->layer().presentation().position.y, 398, 1e-6);
  EXPECT_TRUE(events->events.empty());
  EXPECT_EQ(top->presentedViewController(), nullptr);

  // The overlay's own fly-in: 0.4 s, staggered by a twelfth of it.
  auto first = keyframes(tile(*overlay, 0), VXSharePhotoView::kMoveKey);
  auto last = keyframes(tile(*overlay, 8), VXSharePhotoView::kMoveKey);
  ASSERT_TRUE(first && last);
  expectTimes(first->keyTimes(), {0, 0.8, 1.0});
  // Tile 8 waits 8 × 0.4 / 12 ≈ 0.26667. That is its first key time and also what is added to its
  // 0.4 s duration. Its middle key is 0.26667 + 0.8 × (1 − 0.26667) = 0.85333.
  expectTimes(last->keyTimes(), {0.26667, 0.85333, 1.0});
  EXPECT_NEAR(last->duration(), 0.66667, 1e-4);
  auto squash = keyframes(*overlay->vexloIconView(), VXSocialView::kScaleIconKey);
  ASSERT_TRUE(squash);
  expectTimes(squash->keyTimes(), {0.4, 0.6, 0.8, 1.0});
  // An anchor at (0.5, 0.8) makes the squash pivot on a point 80% of the way down the mascot.
  EXPECT_EQ(overlay->vexloIconView()->layer().anchorPoint(), (plat::Point{0.5, 0.8}));
}

TEST_F(VXSocialViewTest, TilesFlyInAndOutStaggeredAsTheSheetAsks) {
  VXSharePhotoView panel(plat::Rect(0, 168, 320, 400));
  // Same rule as the overlay's fly-in: tile 8's delay is 8 × 0.35 / 12 ≈ 0.23333, giving a
  // duration of 0.58333 and a middle key of 0.23333 + 0.8 × 0.76667 = 0.84667.
  panel.addPushInAnimation(0.35, 0.6, 400);
  auto in = std::dynamic_pointer_cast<plat::KeyframeAnimation>(
      panel.viewWithTag(VXSharePhotoView::kTileTagBase + 8)->layer().animationForKey(VXSharePhotoView::kMoveKey));
  ASSERT_TRUE(in);
  expectTimes(in->keyTimes(), {0.23333, 0.84667, 1.0});
  EXPECT_NEAR(in->duration(), 0.58333, 1e-4);
  const plat::Point c = panel.viewWithTag(VXSharePhotoView::kTileTagBase + 8)->center();
  // The first value puts the tile its centre plus 400 points down, the third argument.
  EXPECT_EQ(std::get<plat::Point>(in->values().front()), (plat::Point{c.x, c.y + 400}));
  EXPECT_TRUE(in->isRemovedOnCompletion());

  panel.addPopOutAnimation(0.12, 0, 400);
  struct {
    int index;
    double delay;
  } outs[] = {{8, 0.0144}, {4, 0.0720}, {0, 0.1296}};
  for (const auto& o : outs) {
    auto out = std::dynamic_pointer_cast<plat::KeyframeAnimation>(
        panel.viewWithTag(VXSharePhotoView::kTileTagBase + o.index)->layer().animationForKey(VXSharePhotoView::kMoveKey));
    ASSERT_TRUE(out) << o.index;
    expectTimes(out->keyTimes(), {o.delay, 1.0});
    EXPECT_NEAR(out->duration(), 0.12 + o.delay, 1e-9);
    EXPECT_FALSE(out->isRemovedOnCompletion()) << "the tiles keep their end state";
  }
  loop().advance(1);
  // After the exit, tile 0's presented opacity stays at 0, because its animation is kept.
  EXPECT_NEAR(panel.viewWithTag(VXSharePhotoView::kTileTagBase)->layer().presentation().opacity, 0, 1e-9);
}

TEST_F(VXSocialViewTest, AChosenTileIsHandedOverOnlyOnceTheOverlayHasGone) {
  auto overlay = show();
  // At 0.3 s the entrance's blind has already lifted, so this tap reaches tile 5.
  loop().advance(0.3);
  tap(tileButton(tile(*overlay, 5)));
  // A choice records the index at once, blinds the window and drops the tap gesture before the
  // exit starts.
  EXPECT_EQ(overlay->shareIndex(), 5);
  EXPECT_FALSE(window->isUserInteractionEnabled());
  EXPECT_FALSE(overlay->hasTapGesture());
  tap(tileButton(tile(*overlay, 7)));  // reaches nothing: the window is blind
  loop().advance(0.05);
  EXPECT_TRUE(events->events.empty()) << "not before the exit has ended";
  EXPECT_EQ(overlay->superview(), window.get());
  // The chosen road starts only after 0.2 s, once the overlay has left the window. Tile 5 is
  // Flickr in the caption order.
  loop().advance(0.15);
  EXPECT_EQ(events->sharedTo(), std::vector<std::string>{"Flickr"});
  EXPECT_EQ(overlay->superview(), nullptr);
  EXPECT_EQ(overlay->shareView(), nullptr);
  EXPECT_EQ(overlay->shareIndex(), -1);
  EXPECT_TRUE(window->isUserInteractionEnabled());
}

TEST_F(VXSocialViewTest, TheCloseButtonAndATapOutsideThePanelCloseWithoutAShare) {
  struct {
    const char* name;
    bool closeButton;
    plat::Point point;
  } cases[] = {
      {"close button", true, {}},
      {"above the panel", false, {160, 60}},
      {"on the mascot's upper part", false, {30, 198 - 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto overlay = show();
    loop().advance(1.5);
    // None of the three taps chooses a tile, so the index stays −1 and the overlay leaves within
    // 0.3 s with no share.
    tap(c.closeButton ? middleOf(*overlay->closeBt()) : c.point);
    EXPECT_EQ(overlay->shareIndex(), -1);
    loop().advance(0.3);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_TRUE(events->events.empty());
    EXPECT_TRUE(window->isUserInteractionEnabled());
  }
}

TEST_F(VXSocialViewTest, ATapInThePanelsBandThatHitsNoControlDoesNothing) {
  auto overlay = show(plat::Rect(0, 0, 375, 568));
  loop().advance(1.5);
  tap({160, 198 + 45});  // the title
  // Called directly at x 350: beside the 320-point panel on a 375-point screen, at the panel's
  // height. Like the tap on the title, it leaves the overlay open.
  overlay->handleAlphaViewTap({350, 300});  // beside the 320-point panel, level with it
  loop().advance(0.5);
  EXPECT_EQ(overlay->superview(), window.get());
  EXPECT_TRUE(overlay->hasTapGesture());
  overlay->removeShareView();
}

TEST_F(VXSocialViewTest, AChoiceDuringTheEntranceIsFinalAndStartsOneRoad) {
  auto overlay = show();
  loop().advance(0.05);
  // Chosen 0.05 s into the entrance. The second selection and the close below are both ignored.
  overlay->didSelectdIndex(3);
  // A second finger on another tile, then the close button, in the same moment.
  overlay->didSelectdIndex(7);
  overlay->closeShareView();
  // At 0.22 s the entrance has ended, but the choice keeps the window blind until the exit is
  // done.
  loop().advance(0.17);
  EXPECT_FALSE(window->isUserInteractionEnabled()) << "the entrance's end does not give the touches back";
  loop().advance(0.2);
  // Tile 3 is Dropbox. The later advance checks that no second road starts.
  EXPECT_EQ(events->sharedTo(), std::vector<std::string>{"Dropbox"});
  EXPECT_EQ(top->presentedViewController(), nullptr) << "the mail road did not start";
  EXPECT_EQ(overlay->superview(), nullptr);
  EXPECT_TRUE(window->isUserInteractionEnabled());
  loop().advance(1);
  EXPECT_EQ(events->sharedTo().size(), 1u);
}

TEST_F(VXSocialViewTest, ATileOutsideTheShareOverlayDoesNothing) {
  auto holder = std::make_shared<plat::View>(plat::Rect(0, 0, 320, 568));
  auto panel = std::make_shared<VXSharePhotoView>(plat::Rect(0, 168, 320, 400));
  holder->addSubview(panel);
  window->addSubview(holder);
  // Without a VXSocialView around it, a tile tap, and a loose button made to share with style 8,
  // start no road and present nothing.
  tap(tileButton(*panel->viewWithTag(VXSharePhotoView::kTileTagBase + 7)));
  share::VXShareButton loose(plat::Rect(0, 0, 100, 100));
  loose.setShareStyle(8);
  loose.shareToSocial();
  loop().advance(1);
  EXPECT_TRUE(events->events.empty());
  EXPECT_EQ(top->presentedViewController(), nullptr);
}

TEST_F(VXSocialViewTest, TheServiceFillsTheShareObjectAndTheEmailTileEndsInTheOutbox) {
  share::VXSharingService service(shareObject);
  share::SharePhoto shared{photo(64, 48), "pose-7", std::nullopt, "8,0,48,48"};
  service.showSharePanel(shared);
  auto overlay = service.overlay();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->superview(), window.get());
  // The overlay covers the top controller's view, and the service copies the photo, pose id and
  // clip bounds into the share object.
  EXPECT_EQ(overlay->frame(), top->view()->bounds());
  EXPECT_EQ(shareObject->shareImage(), shared.image);
  EXPECT_EQ(shareObject->poseId(), "pose-7");
  EXPECT_EQ(shareObject->clipBounds(), "8,0,48,48");
  loop().advance(1.5);

  // Tile 7 is Email. It hands over once the overlay has gone, after 0.5 s.
  tap(tileButton(tile(*overlay, 7)));
  loop().advance(0.5);
  EXPECT_EQ(overlay->superview(), nullptr);
  overlay.reset();
  // Once the test drops its pointer, the service's overlay() is empty.
  EXPECT_EQ(service.overlay(), nullptr) << "nothing else holds the overlay once it has gone";
  auto mail = std::dynamic_pointer_cast<plat::MailComposeViewController>(top->presentedViewController());
  ASSERT_NE(mail, nullptr);
  // Sending dismisses the mail screen, logs the Email share and leaves a written file path.
  mail->send();
  loop().advance(1);
  EXPECT_EQ(top->presentedViewController(), nullptr);
  EXPECT_EQ(events->sharedTo(), std::vector<std::string>{"Email"});
  EXPECT_FALSE(mail->lastWrittenPath().empty());
}

}  // namespace
