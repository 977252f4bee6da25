/*
 * Tests the gleamrix config reader, VXPoseParser::parseConfigFile, on small documents. Pixel boxes
 * and face points are divided by the root's width and height. Opacity is kept as an integer. Root
 * attributes are read leniently. Later shape and thumb elements replace earlier ones, and external
 * entities are not expanded. Every case uses a fresh parser, so nothing read carries over between
 * cases.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "pose/VXPoseParser.h"
#include "support/TestEnvironment.h"

namespace {

// The default root is 640 x 960, so pixel values turn into round fractions: 320/640 = 0.5, 96/960
// = 0.1.
std::string doc(const std::string& body, const std::string& root = "<gleamrix version=\"2.0\" width=\"640\" height=\"960\">") {
  return root + body + "</gleamrix>";
}

// The expected box and opacity are checked only when at least one layer is expected; they are
// ignored otherwise.
struct LayerCase {
  const char* name;
  std::string text;
  bool ok;
  size_t layers;
  plat::Rect box;  // of the last layer
  int32_t opacity;
};

}  // namespace

TEST(PoseConfigTest, LayersBoxesAndOpacity) {
  // For the double space, the pieces are 320, empty, 480, 64 and 96. That gives x = 320/640 = 0.5,
  // an empty y of 0, a width of 480/640 = 0.75 and a height of 64/960, and the fifth piece is
  // unused. The failing malformed and truncated cases still keep the one layer read before the
  // error.
  const LayerCase cases[] = {
      {"box as fractions", doc("<bitmap rgba=\"a.png\" bbox=\"320 480 64 96\"/>"), true, 1, {0.5, 0.5, 0.1, 0.1}, 1},
      {"two spaces read an empty piece", doc("<bitmap rgba=\"a.png\" bbox=\"320  480 64 96\"/>"), true, 1,
       {0.5, 0, 0.75, 64.0 / 960}, 1},
      {"opacity truncates", doc("<bitmap rgb=\"a.jpg\" opacity=\"0.9\"/>"), true, 1, {}, 0},
      {"opacity above one", doc("<svg file=\"a.svg\" opacity=\"3.7\"/>"), true, 1, {}, 3},
      {"alpha alone is dropped", doc("<bitmap alpha=\"a.png\"/>"), true, 0, {}, 0},
      {"svg without file is dropped", doc("<svg bbox=\"0 0 1 1\"/>"), true, 0, {}, 0},
      {"nested and unknown elements", doc("<group><x/><bitmap rgba=\"a\"/></group><bitmap rgb=\"b\"/>"), true, 2, {}, 1},
      {"short box", doc("<bitmap rgba=\"a.png\" bbox=\"1 2 3\"/>"), false, 0, {}, 0},
      {"box with zero document size", doc("<bitmap rgba=\"a.png\" bbox=\"1 2 3 4\"/>", "<gleamrix width=\"0\" height=\"9\">"),
       false, 0, {}, 0},
      {"box before the size", doc("<bitmap rgba=\"a.png\" bbox=\"1 2 3 4\"/>", "<gleamrix>"), false, 0, {}, 0},
      {"malformed keeps what was read", "<gleamrix width=\"640\" height=\"960\"><bitmap rgba=\"a\"></gleamrix>", false,
       1, {}, 1},
      {"truncated keeps what was read", "<gleamrix width=\"640\" height=\"960\"><bitmap rgba=\"a\"/><bitmap", false, 1,
       {}, 1},
      {"not xml", "\x01\x02garbage", false, 0, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Captures the logs that failing cases write, so they do not clutter the test output.
    plat::LogCapture quiet;
    pose::VXPoseParser p;
    EXPECT_EQ(p.parseConfigFile(c.text), c.ok);
    ASSERT_EQ(p.layers().size(), c.layers);
    if (c.layers) {
      const auto& l = *p.layers().back();
      EXPECT_FLOAT_EQ(l.bbox().x(), c.box.x());
      EXPECT_FLOAT_EQ(l.bbox().y(), c.box.y());
      EXPECT_FLOAT_EQ(l.bbox().width(), c.box.width());
      EXPECT_FLOAT_EQ(l.bbox().height(), c.box.height());
      EXPECT_EQ(l.opacity(), c.opacity);
    }
  }
}

// "640px" reads as 640 and " 960" as 960. Text that is not a number gives 0, a negative number
// stays as it is, and too large a number stops at INT32_MAX. A root with another name leaves the
// version empty and both sizes at 0, and every one of these still parses as success.
TEST(PoseConfigTest, RootVersionAndSize) {
  struct Case {
    const char* root;
    const char* version;
    int32_t w, h;
  } cases[] = {{"<gleamrix version=\"2.5\" width=\"640px\" height=\" 960\"/>", "2.5", 640, 960},
               {"<gleamrix width=\"abc\" height=\"-7\"/>", "", 0, -7},
               {"<gleamrix width=\"99999999999\"/>", "", INT32_MAX, 0},
               {"<other version=\"9\"/>", "", 0, 0}};
  for (const auto& c : cases) {
    pose::VXPoseParser p;
    EXPECT_TRUE(p.parseConfigFile(c.root)) << c.root;
    EXPECT_EQ(p.version(), c.version) << c.root;
    EXPECT_EQ(p.docWidth(), c.w) << c.root;
    EXPECT_EQ(p.docHeight(), c.h) << c.root;
  }
}

// Only the exact lowercase words map to a track: "mouth" is 1 and "eye" is 2, while "Mouth" or a
// missing track gives 0. Points scale like boxes: 64 96 gives 0.1, 0.1.
TEST(PoseConfigTest, FaceGuide) {
  struct Case {
    const char* face;
    int32_t track;
    plat::Point left;
  } cases[] = {{"<face lefteye=\"320 480\" track=\"mouth\"/>", 1, {0.5, 0.5}},
               {"<face lefteye=\"64 96\" track=\"eye\"/>", 2, {0.1, 0.1}},
               {"<face lefteye=\"64 96\" track=\"Mouth\"/>", 0, {0.1, 0.1}},
               {"<face lefteye=\"64 96\"/>", 0, {0.1, 0.1}}};
  for (const auto& c : cases) {
    pose::VXPoseParser p;
    EXPECT_TRUE(p.parseConfigFile(doc(c.face))) << c.face;
    EXPECT_TRUE(p.face().faceSupport);
    EXPECT_EQ(p.face().track, c.track) << c.face;
    EXPECT_FLOAT_EQ(p.face().leftEyePosition.x, c.left.x);
    EXPECT_FLOAT_EQ(p.face().leftEyePosition.y, c.left.y);
  }
  // A later face without points keeps the earlier points; a short point is an error.
  pose::VXPoseParser p;
  // The track is read again from each face, so the bare second face resets it from eye's 2 back to
  // 0.
  EXPECT_TRUE(p.parseConfigFile(doc("<face mouth=\"320 480\" track=\"eye\"/><face/>")));
  EXPECT_TRUE(p.face().faceSupport);
  EXPECT_EQ(p.face().track, 0);
  EXPECT_FLOAT_EQ(p.face().mouthPosition.x, 0.5f);
  plat::LogCapture quiet;
  pose::VXPoseParser q;
  // A single number is a short point, so parsing fails and the eye position stays at 0.
  EXPECT_FALSE(q.parseConfigFile(doc("<face lefteye=\"7\"/>")));
  EXPECT_FLOAT_EQ(q.face().leftEyePosition.x, 0.0f);
}

TEST(PoseConfigTest, LaterShapeAndThumbWin) {
  pose::VXPoseParser p;
  EXPECT_TRUE(p.parseConfigFile(doc("<shape file=\"a.svg\"/><thumb file=\"t.png\"/><shape file=\"b.svg\"/><thumb/>")));
  EXPECT_EQ(p.shapeFile(), "b.svg");
  EXPECT_EQ(p.thumbFile(), "t.png");
}

// Reads the named file directly and checks that none of its text reached the version attribute.
// When the file is missing or empty, the check is skipped.
TEST(PoseConfigTest, ExternalEntitiesAreNotRead) {
  plat::LogCapture quiet;
  pose::VXPoseParser p;
  std::string text =
      "<!DOCTYPE gleamrix [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
      "<gleamrix version=\"&x;\" width=\"640\" height=\"960\"/>";
  p.parseConfigFile(text);
  std::string host = plat::readFile("/etc/hostname").value_or("");
  while (!host.empty() && host.back() == '\n') host.pop_back();
  if (!host.empty()) {
    EXPECT_EQ(p.version().find(host), std::string::npos);
  }
}
