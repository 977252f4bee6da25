// The curve-file reader on built and hostile files, curve preparation, and the
// tone curve filter against its own lookup table.
#include <gtest/gtest.h>

#include <cmath>

#include "curvegen/AcvBuilder.h"
#include "pix/filters/PixACVFile.h"
#include "pix/filters/PixToneCurveFilter.h"
#include "pix/filters/FilterHarness.h"
#include "platform/store/AtomicFile.h"
#include "support/TestEnvironment.h"

using namespace pix;
using namespace vxtest::filters;

namespace {

// Looks a sample up by name in curvegen::sampleFiles(), whose list is built once in a
// function-local static and reused on every later call. An unknown name throws, so a misspelt name
// fails the test instead of returning a reference to nothing.
const curvegen::NamedFile& sampleNamed(const std::string& name) {
  static const auto files = curvegen::sampleFiles();
  for (const auto& f : files)
    if (f.name == name) return f;
  throw std::runtime_error("no sample " + name);
}

}  // namespace

TEST(PixACVFile, ReadsBuiltFiles) {
  auto file = PixACVFile::parse(sampleNamed("five_curves").bytes);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->version(), 1);
  EXPECT_EQ(file->totalCurves(), 5);
  // Points are stored divided by 255, so a stored 64 reads back as 64/255, about 0.251.
  ASSERT_EQ(file->rgbCompositeCurvePoints().size(), 4u);
  EXPECT_NEAR(file->rgbCompositeCurvePoints()[1].x, 64 / 255.0f, 1e-6);   // input first...
  EXPECT_NEAR(file->rgbCompositeCurvePoints()[1].y, 40 / 255.0f, 1e-6);   // ...from the second number
  ASSERT_EQ(file->redCurvePoints().size(), 3u);
  EXPECT_NEAR(file->redCurvePoints()[1].x, 128 / 255.0f, 1e-6);
  EXPECT_EQ(file->blueCurvePoints().size(), 2u);
}

// Each hostile file must fail to parse, and its error must carry the curve file's own error domain
// rather than some other layer's.
TEST(PixACVFile, RejectsHostileFiles) {
  for (const auto& f : curvegen::hostileFiles()) {
    auto file = PixACVFile::parse(f.bytes);
    ASSERT_FALSE(file) << f.name;
    EXPECT_EQ(file.error().domain(), kPixACVFileErrorDomain) << f.name;
  }
}

// A prepared curve holds 256 entries, one per level, each the output level minus the input level.
// For "starts at 0.2", 0.2 × 255 = 51, so level 50 maps to 0, giving 0 − 50 = −50. For "ends at
// 0.8", 0.8 × 255 = 204, so level 205 maps to 255, giving +50.
TEST(PixToneCurveCurves, PreparationGivesEveryLevel) {
  struct Case {
    std::string name;
    PixToneCurveFilter::Points points;
    std::function<bool(const PixToneCurveFilter::Curve&)> check;
  };
  const Case cases[] = {
      {"identity", {{0, 0}, {0.5f, 0.5f}, {1, 1}},
       [](const auto& c) { return std::all_of(c.begin(), c.end(), [](float v) { return std::fabs(v) < 1e-3; }); }},
      {"starts at 0.2: below 51 maps to 0", {{0.2f, 0.2f}, {1, 1}},
       [](const auto& c) { return c[0] == 0 && c[50] == -50 && std::fabs(c[51]) < 1e-3; }},
      {"ends at 0.8: above 204 maps to 255", {{0, 0}, {0.8f, 0.8f}},
       [](const auto& c) { return c[205] == 50 && c[255] == 0 && std::fabs(c[204]) < 1e-3; }},
      {"out of order", {{1, 1}, {0, 0}, {0.5f, 0.25f}},
       [](const auto& c) {
         // Points given out of order must give the same curve as the same points sorted by x.
         return *PixToneCurveFilter::getPreparedSplineCurve({{0, 0}, {0.5f, 0.25f}, {1, 1}}) == c;
       }},
      {"duplicate x", {{0, 0}, {0.5f, 0.25f}, {0.5f, 0.75f}, {1, 1}},
       [](const auto& c) {
         // With two points at x = 0.5, the curve must stay finite and match the set that keeps
         // only the first, (0.5, 0.25).
         return std::all_of(c.begin(), c.end(), [](float v) { return std::isfinite(v); }) &&
                *PixToneCurveFilter::getPreparedSplineCurve({{0, 0}, {0.5f, 0.25f}, {1, 1}}) == c;
       }},
      {"close points between two levels", {{0, 0}, {0.5f, 0.5f}, {0.501f, 0.6f}, {1, 1}},
       [](const auto& c) { return std::all_of(c.begin(), c.end(), [](float v) { return std::isfinite(v); }); }},
  };
  for (const auto& c : cases) {
    auto curve = PixToneCurveFilter::getPreparedSplineCurve(c.points);
    ASSERT_TRUE(curve) << c.name;
    EXPECT_EQ(curve->size(), 256u) << c.name;
    EXPECT_TRUE(c.check(*curve)) << c.name;
  }
  // No points, one point, or two points at the same x give no curve at all.
  EXPECT_FALSE(PixToneCurveFilter::getPreparedSplineCurve({}));
  EXPECT_FALSE(PixToneCurveFilter::getPreparedSplineCurve({{0.5f, 0.5f}}));
  EXPECT_FALSE(PixToneCurveFilter::getPreparedSplineCurve({{0.5f, 0.5f}, {0.5f, 0.7f}}));
}

class PixToneCurveTest : public vxtest::GlTest {};

namespace {

// Each channel through its own curve, then through the composite; the
// lookup texture is read with linear filtering at (level, 0).
Rgba applyCurves(const PixToneCurveFilter& f, const Rgba& c) {
  // The table is 256 texels of four bytes, and the composite is already folded into each channel.
  // Texel i is centred at (i + 0.5)/256, so position = x × 256 − 0.5. For x = 0.5, position is
  // 127.5, and the result is the mean of entries 127 and 128. Below the first centre, entry 0 is
  // used alone. At x = 1, i1 clamps to 255.
  const auto& table = f.toneCurveByteArray();
  auto lookup = [&](float x, int channel) {
    const float position = x * 256.0f - 0.5f;
    const int i0 = std::clamp(static_cast<int>(std::floor(position)), 0, 255);
    const int i1 = std::clamp(i0 + 1, 0, 255);
    const float t = std::clamp(position - std::floor(position), 0.0f, 1.0f);
    const int byte = 2 - channel;  // blue, green, red in memory
    const float a = table[static_cast<size_t>(i0 * 4 + byte)], b = table[static_cast<size_t>(i1 * 4 + byte)];
    return (position < 0 ? a : a + (b - a) * t) / 255.0f;
  };
  // Alpha passes through unchanged.
  return {lookup(c[0], 0), lookup(c[1], 1), lookup(c[2], 2), c[3]};
}

}  // namespace

TEST_F(PixToneCurveTest, RendersThroughTheCurves) {
  const Picture in = Picture::synthetic(16, 8);
  auto identity = std::make_shared<PixToneCurveFilter>();
  // A filter with no curves set must leave the picture within one level.
  EXPECT_TRUE(picturesNear(render(identity, in), in, 1));

  auto red = std::make_shared<PixToneCurveFilter>();
  red->setRedControlPoints({{0, 0}, {0.5f, 0.25f}, {1, 1}});
  red->setRgbCompositeControlPoints({{0, 0.1f}, {1, 0.9f}});
  // Entry i × 4 + b is level i, byte b (0 blue, 1 green, 2 red). Black lifted to 0.1 reads 0.1 ×
  // 255 = 25.5, so about 26.
  const auto& t = red->toneCurveByteArray();
  EXPECT_LT(t[128 * 4 + 2] + 30, t[128 * 4 + 1]);  // mid reds darkened before the composite
  EXPECT_EQ(t[128 * 4 + 1], t[128 * 4 + 0]);       // green and blue keep only the composite
  EXPECT_NEAR(t[0 * 4 + 0], 26, 1);                // the composite lifts black to 0.1
  // The GPU result is held to the CPU model of the same table, within one level.
  EXPECT_TRUE(picturesNear(render(red, in), pointwise(in, [&](const Rgba& c, float, float) {
                             return applyCurves(*red, c);
                           }), 1));
}

TEST_F(PixToneCurveTest, AcvFilesAndBadFilesLeaveNoHalfState) {
  // A curve file with a red mid point must build a table identical, byte for byte, to the same
  // points set by hand.
  auto fromFile = PixToneCurveFilter::createWithACVData(sampleNamed("red_mid_dark").bytes);
  auto byPoints = std::make_shared<PixToneCurveFilter>();
  byPoints->setRedControlPoints({{0, 0}, {128 / 255.0f, 64 / 255.0f}, {1, 1}});
  EXPECT_EQ(fromFile->toneCurveByteArray(), byPoints->toneCurveByteArray());

  // A bad file: the filter keeps no curves, and its texture is never filled.
  auto bad = PixToneCurveFilter::createWithACVData(curvegen::hostileFiles()[3].bytes);
  // A rejected file leaves neither a red curve nor red control points.
  EXPECT_FALSE(bad->redCurve());
  EXPECT_TRUE(bad->redControlPoints().empty());

  // Replacing curves from a bad path reports it and changes nothing.
  vxtest::TestEnvironment env;
  const std::string path = env.root() + "/bad.acv";
  // Writes a file the parser rejects, atomically, so that it is complete before it is read.
  ASSERT_TRUE(plat::writeFileAtomically(path, std::string("\x00\x04\x00\x09", 4)).ok());
  auto kept = std::make_shared<PixToneCurveFilter>();
  // The table is taken before the failed loads, to show that they change nothing.
  const auto before = kept->toneCurveByteArray();
  EXPECT_FALSE(kept->setPointsWithACVURL(path));
  // A missing path fails the same way as a rejected file.
  EXPECT_FALSE(kept->setPointsWithACVURL(env.root() + "/missing.acv"));
  EXPECT_EQ(kept->toneCurveByteArray(), before);
  // The filter keeps its default three red points.
  EXPECT_EQ(kept->redControlPoints().size(), 3u);
}
