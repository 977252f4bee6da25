/*
 * Tests face detection: first, how a point in the upright picture maps into a stored camera frame
 * under each orientation. Then the dlib-backed detector: its error on a missing model and its
 * landmark accuracy on a synthetic astronaut frame. Last, the scripted detector. The landmark test
 * maps marked points through detectorPointForUpright before comparing them with what was found, so
 * it builds on the orientation mapping checked first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/face/DlibFaceDetector.h"
#include "platform/media/face/ScriptedFaceDetector.h"
#include "support/FaceFrames.h"

namespace {

using plat::FaceImageOrientation;
using plat::Point;

TEST(FaceImageOrientationTest, UprightPointsLandInTheStoredFrameTurnedAsTheOrientationSays) {
  // A 4 x 2 frame; its upright picture under a quarter turn is 2 x 4.
  struct Case {
    FaceImageOrientation orientation;
    Point upright, stored;
  } cases[] = {
      {FaceImageOrientation::Up, {1, 0.5}, {1, 0.5}},
      {FaceImageOrientation::Down, {1, 0.5}, {3, 1.5}},
      // Shown a quarter turn clockwise: the upright top-left is the stored bottom-left.
      {FaceImageOrientation::Right, {0, 0}, {0, 2}},
      {FaceImageOrientation::Right, {2, 4}, {4, 0}},
      {FaceImageOrientation::Left, {0, 0}, {4, 0}},
  };
  // Down is a half turn: (1, 0.5) goes to (4 - 1, 2 - 0.5) = (3, 1.5). The detector's point counts
  // rows from the bottom, so its y is 2 minus the stored y.
  for (const Case& c : cases) {
    Point s = plat::storedPixelForUpright(c.upright, 4, 2, c.orientation);
    EXPECT_DOUBLE_EQ(s.x, c.stored.x) << int(c.orientation);
    EXPECT_DOUBLE_EQ(s.y, c.stored.y) << int(c.orientation);
    Point d = plat::detectorPointForUpright(c.upright, 4, 2, c.orientation);
    EXPECT_DOUBLE_EQ(d.y, 2 - c.stored.y) << "the detector counts rows from the bottom";
  }
  // A quarter turn swaps the sides, so a 1280 x 720 frame is 720 wide upright.
  EXPECT_EQ(plat::uprightSize(1280, 720, FaceImageOrientation::Right).width, 720);
}

TEST(DlibFaceDetectorTest, AMissingModelIsAnError) {
  // A path with no model yields an error in the face detector's domain instead of a detector.
  auto detector = plat::DlibFaceDetector::create("/nonexistent/model.dat");
  ASSERT_FALSE(detector);
  EXPECT_EQ(detector.error().domain(), plat::kFaceDetectorErrorDomain);
}

// One detector for the whole program: reading the model takes a second.
plat::DlibFaceDetector& sharedDetector() {
  // Built on the first call and kept for later tests. The double dereference takes the detector
  // out of the creation result.
  static auto detector = plat::DlibFaceDetector::create();
  return **detector;
}

TEST(DlibFaceDetectorTest, FindsTheAstronautsEyesAndMouthUprightAndInAPortraitCameraFrame) {
  ASSERT_TRUE(plat::DlibFaceDetector::create()) << "libdlib-data is installed";
  const int w = 1280, h = 720;
  for (FaceImageOrientation orientation : {FaceImageOrientation::Up, FaceImageOrientation::Right}) {
    // The face is drawn shifted by (100, 150) in upright coordinates, so marked landmarks get the
    // same shift before mapping.
    const Point offset{100, 150};
    auto frame = vxtest::astronautFrame(w, h, orientation, offset);
    ASSERT_TRUE(frame);
    auto faces = sharedDetector().featuresInImage(*frame, orientation);
    // The round mission patch may pass for a face too; hers comes first.
    ASSERT_GE(faces.size(), 1u) << int(orientation);
    const plat::FaceFeature& face = faces[0];
    ASSERT_TRUE(face.hasLeftEyePosition && face.hasRightEyePosition && face.hasMouthPosition);
    struct {
      Point found, marked;
    } points[] = {{face.leftEyePosition, vxtest::AstronautLandmarks::kLeftEye},
                  {face.rightEyePosition, vxtest::AstronautLandmarks::kRightEye},
                  {face.mouthPosition, vxtest::AstronautLandmarks::kMouth}};
    for (auto& p : points) {
      // The tolerance is 4% of each side: 51.2 px across and 28.8 px down for 1280 x 720.
      Point want = plat::detectorPointForUpright({offset.x + p.marked.x, offset.y + p.marked.y}, w, h, orientation);
      EXPECT_LT(std::fabs(p.found.x - want.x), 0.04 * w) << int(orientation);
      EXPECT_LT(std::fabs(p.found.y - want.y), 0.04 * h) << int(orientation);
    }
    // Bounds and mouth share the detector's coordinates, so the mouth must lie inside.
    EXPECT_TRUE(face.bounds.contains(face.mouthPosition));
  }
}

TEST(DlibFaceDetectorTest, AnEmptyWallHasNoFace) {
  // A blank 320 x 240 BGRA frame.
  auto frame = plat::PixelBuffer::createBGRA(320, 240);
  EXPECT_TRUE(sharedDetector().featuresInImage(*frame, FaceImageOrientation::Right).empty());
}

// Before anything is queued the answer is empty. Queued answers then come out in order, and once
// the queue drains the last one repeats. Every call counts, four here.
TEST(ScriptedFaceDetectorTest, AnswersInOrderRepeatsTheLastAndCountsCalls) {
  plat::ScriptedFaceDetector detector;
  auto frame = plat::PixelBuffer::createBGRA(4, 4);
  EXPECT_TRUE(detector.featuresInImage(*frame, FaceImageOrientation::Up).empty());
  plat::FaceFeature one;
  one.hasMouthPosition = true;
  detector.enqueue({one});
  detector.enqueue({});
  EXPECT_EQ(detector.featuresInImage(*frame, FaceImageOrientation::Up).size(), 1u);
  EXPECT_TRUE(detector.featuresInImage(*frame, FaceImageOrientation::Up).empty());
  EXPECT_TRUE(detector.featuresInImage(*frame, FaceImageOrientation::Up).empty());
  EXPECT_EQ(detector.callCount(), 4);
}

}  // namespace
