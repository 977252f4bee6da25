/*
 * Tests VXFaceFollower, which runs a face detector on camera frames on a worker thread and then
 * eases the pose overlay so that the pose's eyes land on the detected face. FakeOverlay stands in
 * for the follow view: it reports a fixed 320 x 568 view and the pose's current centre and
 * transform, and it records each placement the follower applies. The follower helper sets the
 * face, arms it, sets the camera and the document size, and saves the starting target, so every
 * gate is open before a test sends frames. settle waits for the worker with drainWorker and then
 * runs one loop turn, so whatever the worker posted back is applied. Each easing step comes from
 * advancing the loop by kTickInterval.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "camera/VXFaceFollowView.h"
#include "camera/VXFaceFollower.h"
#include "camera/VXPoseGestureMath.h"
#include "platform/core/Semaphore.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/face/DlibFaceDetector.h"
#include "platform/media/face/ScriptedFaceDetector.h"
#include "support/FaceFrames.h"
#include "support/TestEnvironment.h"

namespace {

using camera::VXFaceFollower;

// The pose overlay as face following sees it: a 320 x 568 view and a pose
// view's centre and transform.
struct FakeOverlay : camera::VXFaceFollowView {
  // The overlay starts at the view's centre with scale 0.6, matching the target that follower
  // saves.
  plat::Point center{160, 284};
  plat::AffineTransform transform = plat::AffineTransform::scaling(0.6, 0.6);
  int placements = 0;
  double lastAngle = 0;
  plat::Size followViewSize() const override { return {320, 568}; }
  plat::Point followPoseCenter() const override { return center; }
  plat::AffineTransform followPoseTransform() const override { return transform; }
  void followPlace(plat::Point c, const plat::AffineTransform& t, double angle) override {
    center = c;
    transform = t;
    lastAngle = angle;
    ++placements;
  }
};

class VXFaceFollowerTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    overlay = std::make_shared<FakeOverlay>();
    // Pose eyes sit at x = 0.4 and 0.6, so the pose's eye distance is 0.2 in pose fractions.
    face.faceSupport = true;
    face.leftEyePosition = {0.4, 0.3};
    face.rightEyePosition = {0.6, 0.3};
    face.mouthPosition = {0.5, 0.5};
    face.track = 2;
  }
  std::shared_ptr<VXFaceFollower> follower(std::shared_ptr<plat::FaceDetector> detector) {
    auto f = std::make_shared<VXFaceFollower>(std::move(detector), overlay.get(), loop());
    f->setFace(face);
    f->armFromFace();
    f->setHasCamera(true);
    f->setDocumentSize({1.0, 1.0});
    f->saveTarget(overlay->center, 0.6, 0);
    return f;
  }
  static std::shared_ptr<plat::SampleBuffer> sample(std::shared_ptr<plat::PixelBuffer> buffer) {
    auto s = std::make_shared<plat::SampleBuffer>();
    s->imageBuffer = std::move(buffer);
    return s;
  }
  // A feature with eyes and mouth at view fractions, in a portrait camera's
  // 1280 x 720 frame (the detector's convention: x along the stored rows).
  static plat::FaceFeature featureAt(plat::Point left, plat::Point right, plat::Point mouth) {
    // Rows run along the detector's x. A view fraction (0.30, 0.40) becomes (0.40 × 1280, 0.30 ×
    // 720) = (512, 216).
    auto toDetector = [](plat::Point v) { return plat::Point{v.y * 1280, v.x * 720}; };
    plat::FaceFeature f;
    f.hasLeftEyePosition = f.hasRightEyePosition = f.hasMouthPosition = true;
    f.leftEyePosition = toDetector(left);
    f.rightEyePosition = toDetector(right);
    f.mouthPosition = toDetector(mouth);
    return f;
  }
  // A portrait camera's frame, stored 1280 x 720 (its pixels do not matter
  // to a scripted detector).
  static std::shared_ptr<plat::SampleBuffer> portraitFrame() { return sample(plat::PixelBuffer::createBGRA(1280, 720)); }
  // Waits for the worker, then runs what it posted.
  void settle(VXFaceFollower& f) {
    f.drainWorker();
    loop().runOnce();
  }
  std::shared_ptr<FakeOverlay> overlay;
  pose::VXPoseFace face;
};

TEST_F(VXFaceFollowerTest, TheAstronautsFaceBringsThePoseEyesOntoHersWithinFourTicks) {
  auto detector = plat::DlibFaceDetector::create();
  ASSERT_TRUE(detector) << "libdlib-data is installed";
  // This test uses the real dlib detector on a frame built from a photo.
  auto f = follower(std::shared_ptr<plat::FaceDetector>(std::move(*detector)));
  // Upright, the frame is 720 x 1280; the photo stands in its lower middle.
  const plat::Point offset{104, 500};
  auto frame = vxtest::astronautFrame(1280, 720, plat::FaceImageOrientation::Right, offset);
  ASSERT_TRUE(frame);
  f->willOutputSampleBuffer(sample(frame));
  settle(*f);
  ASSERT_GE(f->faceCount(), 1) << "her face, and the mission patch may pass for one";
  ASSERT_TRUE(f->animating());

  // Only kTicks placements are expected, one per tick.
  for (int tick = 1; tick <= VXFaceFollower::kTicks; ++tick) loop().advance(VXFaceFollower::kTickInterval);
  EXPECT_FALSE(f->animating()) << "the move ends on the fourth tick";
  EXPECT_EQ(overlay->placements, 4);
  EXPECT_DOUBLE_EQ(overlay->lastAngle, 0.0) << "two eyes straighten the guide";

  // Where the pose's eyes now sit, in view fractions.
  const double s = camera::VXPoseGestureMath::meanScale(overlay->transform);
  auto poseEye = [&](plat::Point e) {
    return plat::Point{overlay->center.x / 320 + (e.x - 0.5) * s, overlay->center.y / 568 + (e.y - 0.5) * s};
  };
  // A marked landmark's pixel position plus the photo's offset, divided by the upright 720 x 1280
  // frame.
  auto marked = [&](plat::Point p) { return plat::Point{(offset.x + p.x) / 720, (offset.y + p.y) / 1280}; };
  const plat::Point eyes[2][2] = {{poseEye(face.leftEyePosition), marked(vxtest::AstronautLandmarks::kLeftEye)},
                                  {poseEye(face.rightEyePosition), marked(vxtest::AstronautLandmarks::kRightEye)}};
  for (const auto& e : eyes) {
    EXPECT_LT(std::fabs(e[0].x - e[1].x), 0.04);
    EXPECT_LT(std::fabs(e[0].y - e[1].y), 0.04);
  }
}

TEST_F(VXFaceFollowerTest, TheEaseFollowsItsCurveFromThePresentPlacement) {
  auto detector = std::make_shared<plat::ScriptedFaceDetector>();
  // The detected eyes are 0.2 apart, equal to the pose's, so the target scale is 1.0.
  detector->enqueue({featureAt({0.30, 0.40}, {0.50, 0.40}, {0.4, 0.55})});
  auto f = follower(detector);
  const auto frame = portraitFrame();
  // A hand-made rotation of 0.4 has to ease back to 0 along with the scale.
  overlay->transform = plat::AffineTransform::scaling(0.6, 0.6).concat(plat::AffineTransform::rotation(0.4));
  f->willOutputSampleBuffer(frame);
  settle(*f);
  const double s = 0.2 / 0.2;  // eye distance over the pose's, document = view
  EXPECT_NEAR(f->dstSceneScale(), s, 1e-9);
  const plat::Point start = overlay->center;
  // The expected eased fraction after each tick. The scale moves 0.6 + k × 0.4 and the angle 0.4 ×
  // (1 − k).
  const double k[] = {0.34375, 0.625, 0.84375, 1.0};
  for (double ki : k) {
    loop().advance(VXFaceFollower::kTickInterval);
    EXPECT_NEAR(camera::VXPoseGestureMath::meanScale(overlay->transform), 0.6 + ki * (s - 0.6), 1e-9);
    EXPECT_NEAR(overlay->lastAngle, 0.4 * (1 - ki), 1e-9) << "turned by hand, straightened by two eyes";
  }
  // The pose's eye midpoint (0.5, 0.3) at scale 1 must land on the detected midpoint (0.4, 0.4),
  // so the centre ends at x = 0.4 and y = 0.4 + 0.2 of the view.
  EXPECT_NEAR(overlay->center.x, 320 * 0.4, 1e-6);
  EXPECT_NEAR(overlay->center.y, 568 * (0.4 + 0.2), 1e-6);
  EXPECT_NE(start.x, overlay->center.x);
}

TEST_F(VXFaceFollowerTest, GatesSkipFramesAndNoFaceKeepsThePlacement) {
  auto detector = std::make_shared<plat::ScriptedFaceDetector>();
  auto f = follower(detector);
  auto frame = sample(plat::PixelBuffer::createBGRA(8, 8));
  struct Gate {
    const char* name;
    std::function<void()> close, open;
  } gates[] = {
      {"landscape", [&] { f->setPortrait(false); }, [&] { f->setPortrait(true); }},
      {"hidden or faded overlay", [&] { f->setOverlayShown(false); }, [&] { f->setOverlayShown(true); }},
      {"no camera", [&] { f->setHasCamera(false); }, [&] { f->setHasCamera(true); }},
      {"after a pinch", [&] { f->setFaceSupport(false); }, [&] { f->armFromFace(); }},
  };
  // Each gate is closed on its own, shown to stop detection, and then reopened before the next
  // one.
  for (const Gate& g : gates) {
    g.close();
    f->willOutputSampleBuffer(frame);
    f->drainWorker();
    EXPECT_EQ(detector->callCount(), 0) << g.name;
    g.open();
  }
  f->willOutputSampleBuffer(frame);
  settle(*f);
  // With every gate open one frame reaches the detector. The scripted detector has nothing queued,
  // so no face is found and nothing is placed.
  EXPECT_EQ(detector->callCount(), 1);
  EXPECT_EQ(f->faceCount(), 0);
  EXPECT_FALSE(f->animating());
  EXPECT_EQ(overlay->placements, 0);
}

TEST_F(VXFaceFollowerTest, OneDetectionAtATimeOnOneWorker) {
  // A detector that holds its first frame until told.
  struct Held : plat::FaceDetector {
    // entered tells the test that the first call is running; release lets that call return.
    plat::Semaphore entered{0}, release{0};
    std::atomic<int> calls{0};
    std::set<std::thread::id> threads;
    std::vector<plat::FaceFeature> featuresInImage(const plat::PixelBuffer&, plat::FaceImageOrientation) override {
      threads.insert(std::this_thread::get_id());
      if (calls.fetch_add(1) == 0) {
        entered.signal();
        release.wait();
      }
      return {};
    }
  };
  auto detector = std::make_shared<Held>();
  auto f = follower(detector);
  auto frame = sample(plat::PixelBuffer::createBGRA(8, 8));
  f->willOutputSampleBuffer(frame);
  detector->entered.wait();
  // These five frames arrive while a detection is running and must be dropped, not queued.
  for (int i = 0; i < 5; ++i) f->willOutputSampleBuffer(frame);
  EXPECT_TRUE(f->faceThinking());
  detector->release.signal();
  f->drainWorker();
  EXPECT_EQ(detector->calls.load(), 1) << "frames during a detection are skipped";
  for (int i = 0; i < 3; ++i) {
    f->willOutputSampleBuffer(frame);
    f->drainWorker();
  }
  // One held call plus three drained ones makes four.
  EXPECT_EQ(detector->calls.load(), 4);
  EXPECT_EQ(detector->threads.size(), 1u) << "every detection runs on the one worker";
}

TEST_F(VXFaceFollowerTest, ADocumentWithoutASizeIsNotFollowed) {
  auto detector = std::make_shared<plat::ScriptedFaceDetector>();
  detector->enqueue({featureAt({0.30, 0.40}, {0.50, 0.40}, {0.4, 0.55})});
  auto f = follower(detector);
  // A zero document width still lets the face be counted, but it starts no move, and the scale
  // stays finite.
  f->setDocumentSize({0, 1});
  f->willOutputSampleBuffer(portraitFrame());
  settle(*f);
  EXPECT_EQ(f->faceCount(), 1);
  EXPECT_FALSE(f->animating());
  EXPECT_TRUE(std::isfinite(f->dstSceneScale()));
}

TEST_F(VXFaceFollowerTest, PositionsMapByOrientationSquarenessAndCamera) {
  auto f = follower(std::make_shared<plat::ScriptedFaceDetector>());
  // Portrait: x = 180 / 720 = 0.25 and y = 640 / 1280 = 0.5.
  plat::Point p = f->getPixelBufferPosition({640, 180}, 1280, 720);
  EXPECT_DOUBLE_EQ(p.x, 0.25);
  EXPECT_DOUBLE_EQ(p.y, 0.5);
  f->setFrontCamera(true);
  // The front camera mirrors x: 1 − 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(f->getPixelBufferPosition({640, 180}, 1280, 720).x, 0.75);
  f->setFrontCamera(false);
  f->setPortrait(false);
  // Landscape reads the axes directly: 640 / 1280 = 0.5 and 180 / 720 = 0.25.
  p = f->getPixelBufferPosition({640, 180}, 1280, 720);
  EXPECT_DOUBLE_EQ(p.x, 0.5);
  EXPECT_DOUBLE_EQ(p.y, 0.25);
}

}  // namespace
