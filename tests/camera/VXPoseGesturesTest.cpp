/*
 * Drives VXPoseGestures through a fake host that records every callback, checking drags, flicks,
 * pinches and turns of the pose guide on the test run loop. The gestures read the guide view, area
 * size, pose index and count from the host and change the view's centre and transform directly.
 * Saves, preview pushes, take-overs and flicks come back as calls the tests count. Timing that
 * matters, such as flick speed and the settle animations, is driven by advancing the virtual clock
 * between touch calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "camera/VXPoseGestureMath.h"
#include "camera/VXPoseGestures.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

namespace pose_gestures_test {

using camera::VXPoseGestureMath;
using camera::VXPoseGestures;
using plat::GestureState;

// The overlay as the gestures see it: a plain view stands in for the pose's
// drawing, in a 320 x 568 area; every call back is recorded.
class FakeOverlay : public camera::VXPoseGestureHost {
 public:
  // The guide starts 200 x 300, centred at (160, 284) in the middle of the 320 x 568 area, at
  // scale 0.6; the expected positions and scales below are derived from these values.
  std::shared_ptr<plat::View> pose = std::make_shared<plat::View>(plat::Rect(0, 0, 200, 300));
  // index −1 makes gesturePoseView return null, the no-pose case; count bounds which neighbours a
  // flick may reach.
  int index = 0, count = 1;
  bool canTurn = true;
  int saves = 0, tookOver = 0;
  // One entry per preview push: the angle for a turn, empty for a drag.
  std::vector<std::optional<double>> pushes;
  std::vector<bool> flicks;  // each flick's `previous`

  FakeOverlay() {
    pose->setCenter({160, 284});
    pose->setTransform(plat::AffineTransform::scaling(0.6, 0.6));
  }
  std::shared_ptr<plat::View> gesturePoseView() const override { return index == -1 ? nullptr : pose; }
  plat::Size gestureAreaSize() const override { return {320, 568}; }
  int gesturePoseIndex() const override { return index; }
  int gesturePoseCount() const override { return count; }
  bool gestureCanTurn() const override { return canTurn; }
  void gestureSave() override { ++saves; }
  void gesturePush(std::optional<double> angle) override { pushes.push_back(angle); }
  void gestureTookOver() override { ++tookOver; }
  void gestureFlick(bool previous) override { flicks.push_back(previous); }
};

class PoseGesturesTest : public vxtest::VexloTest {
 protected:
  FakeOverlay overlay;
  // Declared after overlay, so the host it is given is already constructed.
  std::shared_ptr<VXPoseGestures> gestures = VXPoseGestures::create(loop(), overlay);

  // One finger from `from` by `dx`, `dy` over `seconds`, then lifted.
  void stroke(plat::Point from, double dx, double dy, double seconds) {
    // Half the stroke moves before the clock advances and the rest after, so the second half
    // covers `seconds` of virtual time.
    gestures->touchesBegan(from, 1);
    gestures->touchesMoved({from.x + dx / 2, from.y + dy / 2}, 1);
    loop().advance(seconds);
    gestures->touchesMoved({from.x + dx, from.y + dy}, 1);
    gestures->moveEnded({from.x + dx, from.y + dy});
  }
};

// The first 40, 20 move puts the centre at (160 + 40, 284 + 20) = (200, 304). That same move saves
// once, pushes once without an angle and takes the guide over.
TEST_F(PoseGesturesTest, DragMovesTheGuideSoftlyPastTheEdgeAndSettlesBackInside) {
  gestures->touchesBegan({100, 300}, 1);
  gestures->touchesMoved({140, 320}, 1);
  EXPECT_EQ(overlay.pose->center(), (plat::Point{200, 304}));
  EXPECT_EQ(overlay.saves, 1);
  ASSERT_EQ(overlay.pushes.size(), 1u);
  EXPECT_FALSE(overlay.pushes[0]) << "a drag keeps the guide's angle";
  EXPECT_EQ(overlay.tookOver, 1) << "the user takes the guide from face following";

  // The finger is now 250 points left of where it began, so the raw centre would be 160 − 250 =
  // −90; dragCoordinate holds it at −30.
  gestures->touchesMoved({100 - 160 - 90, 300}, 1);
  EXPECT_DOUBLE_EQ(overlay.pose->center().x, VXPoseGestureMath::dragCoordinate(-90, 320));
  loop().advance(1.0);  // slow: no flick
  gestures->moveEnded({100 - 160 - 90, 300});
  // This advance runs the settle animation that brings the guide back to x = 0.
  loop().advance(1.0);
  EXPECT_EQ(overlay.pose->center(), (plat::Point{0, 284})) << "back to the edge";
  EXPECT_EQ(overlay.saves, 3) << "kept once more when settled";

  // A second tap of a double tap does not drag.
  gestures->touchesBegan({100, 300}, 2);
  // With a tap count of 2 the move is ignored and the centre stays at the settled edge.
  gestures->touchesMoved({150, 300}, 2);
  EXPECT_EQ(overlay.pose->center(), (plat::Point{0, 284}));
}

TEST_F(PoseGesturesTest, FlicksGoToANeighbourThatExistsAndSpringBackOtherwise) {
  struct Case {
    const char* name;
    int index, count;
    double dx, seconds;
    std::vector<bool> flicks;
    double settledX;  // where the guide is afterwards (a flick leaves it to the overlay)
  };
  const std::vector<Case> cases = {
      {"left to the next", 0, 3, -120, 0.1, {false}, 100},
      {"right to the previous", 1, 3, 120, 0.1, {true}, 220},
      {"right at the first pose", 0, 3, 120, 0.1, {}, 160},
      {"left at the last pose", 2, 3, -120, 0.1, {}, 160},
      {"too slow to be a flick", 0, 3, -120, 0.5, {}, 100},
      {"too short to be a flick", 0, 3, -40, 0.05, {}, 140},
  };
  for (const Case& c : cases) {
    // A fresh overlay per case, so counters and position do not carry over.
    FakeOverlay fresh;
    fresh.index = c.index;
    fresh.count = c.count;
    auto subject = VXPoseGestures::create(loop(), fresh);
    subject->touchesBegan({160, 300}, 1);
    subject->touchesMoved({160 + c.dx / 2, 300}, 1);
    loop().advance(c.seconds);
    subject->moveEnded({160 + c.dx, 300});
    loop().advance(1.0);
    EXPECT_EQ(fresh.flicks, c.flicks) << c.name;
    EXPECT_DOUBLE_EQ(fresh.pose->center().x, c.settledX) << c.name;
  }
}

TEST_F(PoseGesturesTest, PinchStretchesPastTheLimitsAndSettlesBackWhenLetGo) {
  double scale = 5;
  // Began overwrites the recogniser's scale with the guide's current 0.6, so later Changed values
  // are absolute guide scales.
  gestures->scalePose(GestureState::Began, scale, {160, 284}, 2);
  EXPECT_DOUBLE_EQ(scale, 0.6) << "the recogniser starts from the guide's own scale";
  scale = 3.0;
  // Only a two-finger Changed moves the guide.
  gestures->scalePose(GestureState::Changed, scale, {170, 284}, 1);
  EXPECT_DOUBLE_EQ(VXPoseGestureMath::meanScale(overlay.pose->transform()), 0.6) << "one finger left: no pinch";
  gestures->scalePose(GestureState::Changed, scale, {170, 284}, 2);
  // 3.0 is past the 2.0 limit and shows as pinchScale(3.0) = 2.4.
  EXPECT_DOUBLE_EQ(gestures->pinchShown(), VXPoseGestureMath::pinchScale(3.0));
  EXPECT_GT(gestures->pinchShown(), 2.0);
  EXPECT_DOUBLE_EQ(VXPoseGestureMath::meanScale(overlay.pose->transform()), gestures->pinchShown());
  EXPECT_EQ(overlay.pose->center(), (plat::Point{170, 284})) << "the guide follows the fingers' middle";
  EXPECT_EQ(overlay.tookOver, 1);
  const size_t pushes = overlay.pushes.size();
  // Ending outside the limits animates back to settledScale's 2.0 and pushes that placement once
  // more; the end of the pinch saves once.
  gestures->scalePose(GestureState::Ended, scale, {170, 284}, 2);
  loop().advance(1.0);
  EXPECT_DOUBLE_EQ(VXPoseGestureMath::meanScale(overlay.pose->transform()), 2.0);
  EXPECT_EQ(overlay.pushes.size(), pushes + 1) << "the settled placement goes to the preview";
  EXPECT_EQ(overlay.saves, 1);

  // A pinch that ends inside the limits is kept as it stands.
  scale = 0;
  // Began replaces the 0 with the guide's current 2.0.
  gestures->scalePose(GestureState::Began, scale, {170, 284}, 2);
  scale = 1.5;
  gestures->scalePose(GestureState::Changed, scale, {170, 284}, 2);
  gestures->scalePose(GestureState::Ended, scale, {170, 284}, 2);
  // The save is counted at Ended, before the clock runs any animation.
  EXPECT_EQ(overlay.saves, 2);
  loop().advance(1.0);
  EXPECT_DOUBLE_EQ(VXPoseGestureMath::meanScale(overlay.pose->transform()), 1.5);
}

TEST_F(PoseGesturesTest, TurningKeepsTheScaleAndNeedsBitmapLayers) {
  double rotation = 9;
  // Began zeroes the recogniser's rotation, so Changed values are taken as the guide's angle.
  gestures->rotatePose(GestureState::Began, rotation, 2);
  EXPECT_DOUBLE_EQ(rotation, 0);
  rotation = 0.5;
  gestures->rotatePose(GestureState::Changed, rotation, 2);
  EXPECT_NEAR(VXPoseGestureMath::angle(overlay.pose->transform()), 0.5, 1e-12);
  EXPECT_NEAR(VXPoseGestureMath::meanScale(overlay.pose->transform()), 0.6, 1e-12);
  ASSERT_EQ(overlay.pushes.size(), 1u);
  EXPECT_EQ(overlay.pushes[0], 0.5) << "the recogniser's angle goes to the preview as it stands";
  gestures->rotatePose(GestureState::Ended, rotation, 2);
  EXPECT_EQ(overlay.saves, 1);

  // With gestureCanTurn false, Changed leaves the transform as it was.
  overlay.canTurn = false;
  rotation = 1.0;
  gestures->rotatePose(GestureState::Changed, rotation, 2);
  EXPECT_NEAR(VXPoseGestureMath::angle(overlay.pose->transform()), 0.5, 1e-12) << "a guide without layers stays";
}

// index −1 gives a null guide view: no callback fires, and Began leaves the recogniser's scale and
// rotation as they came in.
TEST_F(PoseGesturesTest, WithoutAPoseNothingMoves) {
  overlay.index = -1;
  double scale = 2, rotation = 1;
  stroke({100, 300}, -120, 0, 0.1);
  gestures->scalePose(GestureState::Began, scale, {160, 284}, 2);
  gestures->rotatePose(GestureState::Began, rotation, 2);
  loop().advance(1.0);
  EXPECT_EQ(overlay.pose->center(), (plat::Point{160, 284}));
  EXPECT_DOUBLE_EQ(scale, 2);
  EXPECT_DOUBLE_EQ(rotation, 1);
  EXPECT_EQ(overlay.saves + overlay.tookOver + static_cast<int>(overlay.pushes.size() + overlay.flicks.size()), 0);
}

}  // namespace pose_gestures_test
