// The corner, line and motion detectors by what they report: a square's
// four corners, a drawn line's slope and intercept, the centre and share of
// a moving patch.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "pix/PixContext.h"
#include "pix/filters/PixHarrisCornerDetectionFilter.h"
#include "pix/filters/PixHoughTransformLineDetector.h"
#include "pix/filters/PixMotionDetector.h"
#include "pix/filters/PixNobleCornerDetectionFilter.h"
#include "pix/filters/PixShiTomasiFeatureDetectionFilter.h"
#include "pix/filters/FilterHarness.h"

namespace pix_detector_test {

using vxtest::filters::Picture;
using vxtest::filters::Rgba;

Rgba grey(float v) { return {v, v, v, 1}; }

Picture square(int width, int height, int x0, int y0, int side) {
  Picture p(width, height, grey(0.1f));
  for (int y = y0; y < y0 + side; ++y)
    for (int x = x0; x < x0 + side; ++x) p.at(x, y) = Picture::quantised(grey(0.8f));
  return p;
}

struct Points {
  std::vector<std::pair<float, float>> points;
  int calls = 0;
  void take(const GLfloat* values, unsigned count) {
    ++calls;
    points.clear();
    for (unsigned i = 0; i < count; ++i) points.emplace_back(values[2 * i], values[2 * i + 1]);
  }
};

template <typename Detector>
Points cornersOf(const std::shared_ptr<Detector>& detector, const Picture& picture) {
  auto found = std::make_shared<Points>();
  detector->setCornersDetectedBlock(
      [found](const GLfloat* corners, unsigned count, const plat::MediaTime&) { found->take(corners, count); });
  vxtest::filters::render(detector, picture);
  return *found;
}

// Every reported corner lies near one of the square's corners and every
// corner of the square has at least one.
::testing::AssertionResult findsTheSquare(const Points& found, int width, int height, int x0, int y0, int side) {
  const float corners[4][2] = {{float(x0), float(y0)},
                               {float(x0 + side - 1), float(y0)},
                               {float(x0), float(y0 + side - 1)},
                               {float(x0 + side - 1), float(y0 + side - 1)}};
  bool seen[4] = {false, false, false, false};
  for (const auto& [u, v] : found.points) {
    const float x = u * float(width), y = v * float(height);
    bool near = false;
    for (int k = 0; k < 4; ++k)
      if (std::hypot(x - corners[k][0], y - corners[k][1]) <= 3.0f) near = seen[k] = true;
    if (!near) return ::testing::AssertionFailure() << "a corner at (" << x << ", " << y << ")";
  }
  for (int k = 0; k < 4; ++k)
    if (!seen[k]) return ::testing::AssertionFailure() << "no corner near square corner " << k;
  if (found.points.size() > 8) return ::testing::AssertionFailure() << found.points.size() << " corners";
  return ::testing::AssertionSuccess();
}

class PixDetectorTest : public vxtest::GlTest {};

TEST_F(PixDetectorTest, CornerDetectorsFindASquaresFourCorners) {
  const Picture picture = square(48, 40, 14, 10, 20);
  auto harris = std::make_shared<pix::PixHarrisCornerDetectionFilter>();
  EXPECT_EQ(harris->sensitivity(), 5.0f);
  EXPECT_EQ(harris->threshold(), 0.2f);
  EXPECT_EQ(harris->blurRadiusInPixels(), 2.0f);
  EXPECT_TRUE(findsTheSquare(cornersOf(harris, picture), 48, 40, 14, 10, 20)) << "Harris";
  auto noble = std::make_shared<pix::PixNobleCornerDetectionFilter>();
  EXPECT_TRUE(findsTheSquare(cornersOf(noble, picture), 48, 40, 14, 10, 20)) << "Noble";
  auto shiTomasi = std::make_shared<pix::PixShiTomasiFeatureDetectionFilter>();
  EXPECT_EQ(shiTomasi->sensitivity(), 1.5f);
  EXPECT_TRUE(findsTheSquare(cornersOf(shiTomasi, picture), 48, 40, 14, 10, 20)) << "Shi-Tomasi";
}

TEST_F(PixDetectorTest, CornerReadBackFollowsTheFrameSize) {
  auto harris = std::make_shared<pix::PixHarrisCornerDetectionFilter>();
  // A flat frame has no corner: the block still hears of it.
  const Points none = cornersOf(harris, Picture(16, 12, grey(0.5f)));
  EXPECT_EQ(none.calls, 1);
  EXPECT_TRUE(none.points.empty());
  // Flat means A + B = 0 for Noble's quotient, and 0 under Shi-Tomasi's root.
  EXPECT_TRUE(cornersOf(std::make_shared<pix::PixNobleCornerDetectionFilter>(), Picture(16, 12, grey(0.5f))).points.empty());
  EXPECT_TRUE(
      cornersOf(std::make_shared<pix::PixShiTomasiFeatureDetectionFilter>(), Picture(16, 12, grey(0.5f))).points.empty());
  // A larger frame later: read whole, positions in its own size.
  EXPECT_TRUE(findsTheSquare(cornersOf(harris, square(80, 64, 30, 20, 24)), 80, 64, 30, 20, 24));
}

TEST_F(PixDetectorTest, AccumulatorPositionsBecomeLines) {
  GLfloat m = 0, b = 0;
  pix::PixHoughTransformLineDetector::lineParameters(0.02, 0.3, m, b);
  EXPECT_EQ(m, 100000.0f);
  EXPECT_FLOAT_EQ(b, 0.3f);
  pix::PixHoughTransformLineDetector::lineParameters(-0.5, 0.3, m, b);
  EXPECT_FLOAT_EQ(m, 1.0f);
  EXPECT_FLOAT_EQ(b, -0.6f);
  pix::PixHoughTransformLineDetector::lineParameters(0.5, 0.3, m, b);
  EXPECT_FLOAT_EQ(m, -1.0f);
  EXPECT_FLOAT_EQ(b, 0.6f);
}

// The line Y = slope X + intercept in normalised coordinates, a light band
// three pixels thick on a dark ground.
Picture drawnLine(int size, float slope, float intercept) {
  Picture picture(size, size, grey(0.0f));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float X = 2.0f * x / size - 1.0f, Y = 2.0f * y / size - 1.0f;
      const float distance = std::fabs(Y - (slope * X + intercept)) / std::sqrt(1 + slope * slope) * size / 2;
      if (distance <= 1.5f) picture.at(x, y) = grey(1.0f);
    }
  return picture;
}

TEST_F(PixDetectorTest, HoughFindsADrawnLine) {
  const float slope = 0.5f, intercept = 0.2f;
  auto detector = std::make_shared<pix::PixHoughTransformLineDetector>();
  RecordProperty("framebufferReads", pix::PixContext::deviceSupportsFramebufferReads() ? "yes" : "no");
  EXPECT_EQ(detector->lineDetectionThreshold(), 0.8f);
  EXPECT_EQ(detector->edgeThreshold(), 0.4f);
  detector->setLineDetectionThreshold(0.1f);
  auto found = std::make_shared<Points>();
  detector->setLinesDetectedBlock(
      [found](const GLfloat* lines, unsigned count, const plat::MediaTime&) { found->take(lines, count); });
  // A second, larger frame: the accumulator and the read-back follow it.
  for (int size : {96, 128}) {
    vxtest::filters::render(detector, drawnLine(size, slope, intercept));
    ASSERT_FALSE(found->points.empty()) << size;
    int matching = 0;
    for (const auto& [m, b] : found->points)
      if (std::fabs(m - slope) < 0.1f && std::fabs(b - intercept) < 0.1f) ++matching;
    EXPECT_GT(matching, 0) << size;
    EXPECT_GE(matching * 2, int(found->points.size())) << "most lines found are the drawn one, at " << size;
  }
  EXPECT_EQ(found->calls, 2);
}

TEST_F(PixDetectorTest, MotionDetectorSeesAShiftedPatch) {
  const int width = 64, height = 48, side = 16;
  auto patchAt = [&](int x0, int y0) {
    Picture p(width, height, grey(0.1f));
    for (int y = y0; y < y0 + side; ++y)
      for (int x = x0; x < x0 + side; ++x) p.at(x, y) = grey(0.9f);
    return p;
  };
  struct Report {
    std::mutex lock;
    pix::PixPoint centroid{-1, -1};
    float intensity = -1;
    int calls = 0;
  };
  auto report = std::make_shared<Report>();
  auto detector = std::make_shared<pix::PixMotionDetector>();
  EXPECT_EQ(detector->lowPassFilterStrength(), 0.5f);
  detector->setMotionDetectionBlock([report](pix::PixPoint centroid, float intensity, const plat::MediaTime&) {
    std::lock_guard<std::mutex> hold(report->lock);
    report->centroid = centroid;
    report->intensity = intensity;
    ++report->calls;
  });
  // The running average settles on a still scene: nothing moves.
  const Picture before = patchAt(8, 16), after = patchAt(40, 16);
  for (int i = 0; i < 8; ++i) vxtest::filters::render(detector, before);
  {
    std::lock_guard<std::mutex> hold(report->lock);
    EXPECT_EQ(report->calls, 8);
    EXPECT_EQ(report->intensity, 0.0f);
    EXPECT_EQ(report->centroid.x, 0.0f);  // no centroid to divide out
  }
  // The patch jumps right: where it left and where it arrived both moved,
  // so the centroid lies between them and the share is the two patches'.
  vxtest::filters::render(detector, after);
  std::lock_guard<std::mutex> hold(report->lock);
  EXPECT_NEAR(report->intensity, 2.0f * side * side / (width * height), 0.01f);
  EXPECT_NEAR(report->centroid.x, (8 + 40 + side) / 2.0f / width, 0.03f);
  EXPECT_NEAR(report->centroid.y, (16 + side / 2.0f) / height, 0.03f);
}

}  // namespace pix_detector_test
