#include <gtest/gtest.h>

#include <cmath>

#include "camera/VXFaceFollower.h"
#include "camera/VXPoseGestureMath.h"
#include "camera/VXiOS7PoseFilterView.h"
#include "platform/media/face/ScriptedFaceDetector.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "pose/PosePassword.h"
#include "pose/packs/VXCardObject.h"
#include "pose/svg/views/SVGView.h"
#include "posegen/PoseBuilder.h"
#include "support/GlTestHarness.h"
#include "support/TestEnvironment.h"

namespace {

using camera::VXiOS7PoseFilterView;

class VXiOS7PoseFilterViewTest : public vxtest::GlTest {
 protected:
  void SetUp() override {
    // A 640 x 960 pose with an outline, one bitmap layer and a face guide,
    // downloaded into the store folder.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='640' height='960' viewBox='0 0 640 960'>"
        "<rect x='10' y='10' width='620' height='940' fill='none' stroke='#ffffff'/></svg>";
    posegen::LayerOptions box;
    box.bbox = "0 0 320 480";
    const std::string store = plat::Paths::shared().caches() + "/store";
    ASSERT_TRUE(plat::makeDirectories(store));
    ASSERT_TRUE(posegen::PoseBuilder("2.0", 640, 960)
                    .svgLayer("outline.svg", svg)
                    .bitmapRGBA("layer.png", posegen::solidPNG(8, 8, {255, 0, 0, 255}), box)
                    .face("256 288", "384 288", "320 480", "eye")
                    .write(store + "/one.pgp", pose::posePassword()));
    card = std::make_shared<pose::VXCardObject>();
    card->setPgpPath("one.pgp");
  }
  std::shared_ptr<VXiOS7PoseFilterView> makeOverlay() {
    return std::make_shared<VXiOS7PoseFilterView>(plat::Rect{0, 0, 320, 568},
                                                  std::make_shared<plat::ScriptedFaceDetector>(), &env.loop(), 1.0f);
  }
  vxtest::TestEnvironment env;
  std::shared_ptr<pose::VXCardObject> card;
};

TEST_F(VXiOS7PoseFilterViewTest, APoseTurnedForLandscapeGetsTheGuidesScaleOnEachAxis) {
  auto overlay = makeOverlay();
  overlay->initPose({card}, 0, 3);
  ASSERT_TRUE(overlay->poseView());
  EXPECT_NEAR(overlay->documentSize().width, 2.0, 1e-9);
  ASSERT_TRUE(overlay->bitmapLayers());
  const double s = camera::VXPoseGestureMath::meanScale(overlay->poseView()->transform());
  EXPECT_NEAR(s, 320.0 / 960.0, 1e-6) << "fits the landscape height";
  // Width with width and height with height, as the guide is placed.
  EXPECT_NEAR(overlay->bitmapScaleWidth(), 2.0 * s, 1e-5);
  EXPECT_NEAR(overlay->bitmapScaleHeight(), (960.0 / 568.0) * s, 1e-5);
  EXPECT_TRUE(overlay->faceFollower()->face().faceSupport);
  EXPECT_EQ(overlay->faceFollower()->face().track, 2);
}

TEST_F(VXiOS7PoseFilterViewTest, DragsStopThirtyPointsOutAndTouchesWithoutAPoseDoNothing) {
  auto overlay = makeOverlay();
  overlay->initPose({card}, 0, 1);
  ASSERT_TRUE(overlay->poseView());
  overlay->touchesBegan({100, 300}, 1);
  overlay->touchesMoved({100 - 160 - 90, 300}, 1);
  EXPECT_DOUBLE_EQ(overlay->poseView()->center().x, -30);
  EXPECT_FALSE(overlay->faceFollower()->faceSupport()) << "a drag hands control to the user";

  auto empty = makeOverlay();
  empty->initPose({card}, -1, 1);
  empty->touchesBegan({10, 10}, 1);
  empty->touchesMoved({200, 200}, 1);
  EXPECT_EQ(empty->poseIndex(), -1);
}

TEST_F(VXiOS7PoseFilterViewTest, CardPathsStayInTheirFolders) {
  auto overlay = makeOverlay();
  struct Case {
    const char* path;
    bool found;
  } cases[] = {{"one.pgp", true}, {"../one.pgp", false}, {"/etc/passwd", false}, {"a/../../x.pgp", false},
               {"bundle://../Info.plist", false}, {"bundle://pose_unsupport.pgp", true}, {"", false}};
  for (const Case& c : cases) {
    auto other = std::make_shared<pose::VXCardObject>();
    other->setPgpPath(std::string(c.path));
    overlay->initPose({other}, 0, 1);
    EXPECT_EQ(overlay->getPoseFilePath(0).has_value(), c.found) << c.path;
  }
  EXPECT_FALSE(overlay->getPoseFilePath(1));
}

}  // namespace
