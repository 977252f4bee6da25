// The composed thumbnail of a pose, pixel by pixel, against pictures kept in
// tests/data. The pose is made of the test photos, so that a change in how
// a layer is resampled, masked or blended shows on every pixel, not only at
// the edges of flat colours. Each kept picture is the output of the plain
// Cairo composition (one image context per step); any faster way of
// composing must stay within 2/255 of it on every byte.

#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "pose/PosePassword.h"
#include "pose/VXPoseParser.h"
#include "posegen/PoseBuilder.h"
#include "support/TestEnvironment.h"
#include "pose/TestPictures.h"

using posetest::faded;
using posetest::photoAt;
using posetest::spot;

namespace {

class PoseThumbnailPictureTest : public vxtest::VexloTest {};

// Every layer form and the blend modes that take different roads: a PNG
// with its own alpha (normal), colour with a JPEG alpha (screen, the mask
// made from the colour bytes), colour alone (multiply, written in
// capitals), colour with a PNG alpha (the non-separable color mode), and
// the outline on top. The bitmaps are scaled up by 2 to 4 and placed off
// the pixel grid; the outline lands at its own pixel size.
std::string writePhotoPose(const std::string& path) {
  auto coffee = photoAt("coffee.png", 320, 427), astronaut = photoAt("astronaut.png", 256, 256),
       tint = photoAt("coffee.png", 150, 100), hue = photoAt("astronaut.png", 200, 200);
  if (!coffee || !astronaut || !tint || !hue) return "";
  posegen::PoseBuilder b("2.0", 640, 854);
  b.bitmapRGBA("frame.png", faded(*coffee, 0, true)->encodePNG(), {"0 0 640 854", "normal", ""});
  b.bitmapRGBWithAlpha("face.jpg", astronaut->encodeJPEG(0.9), "face_a.jpg", astronaut->encodeJPEG(0.9),
                       {"64 100 512 600", "screen", ""});
  b.bitmapRGB("tint.jpg", tint->encodeJPEG(0.9), {"101 503 300 201", "Multiply", ""});
  b.bitmapRGBWithAlpha("hue.png", hue->encodePNG(), "hue_a.png", spot(200, 200, plat::Color(1, 1, 1, 1))->encodePNG(),
                       {"380 40 220 220", "color", ""});
  b.svgLayer("outline.svg", posegen::manyPathsSVG(640, 854, 300), {"0 0 640 854", "", ""});
  return b.write(path, pose::posePassword()) ? path : "";
}

}  // namespace

TEST_F(PoseThumbnailPictureTest, ComposedThumbnailKeepsItsPicture) {
  vxtest::TempDir dir;
  const std::string path = writePhotoPose(dir.file("photos.pgp"));
  ASSERT_FALSE(path.empty());
  struct Case {
    plat::Size size;
    const char* kept;
  } cases[] = {
      {{160, 213.5}, "pose-thumbnail-160x213.png"},  // the outline at its own size, bitmaps scaled up
      {{150, 150}, "pose-thumbnail-150x150.png"},    // every layer off the pixel grid
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    pose::VXPoseParser parser;
    ASSERT_EQ(parser.parseFileToData(path), pose::VXPoseParser::kConfigParsed);
    auto thumb = parser.getThumbnail(c.size, plat::Color::clear());
    ASSERT_TRUE(thumb);
    auto loaded = plat::Image::load(vxtest::testDataPath(c.kept));
    ASSERT_TRUE(loaded);
    const auto& kept = *loaded;
    ASSERT_EQ(thumb->width(), kept->width());
    ASSERT_EQ(thumb->height(), kept->height());
    const posetest::Difference d = posetest::difference(*thumb, *kept);
    EXPECT_LE(d.most, 2) << "at pixel (" << d.x << ", " << d.y << "), byte " << d.channel;
    // A second picture from the same reader reuses the layers' textures.
    auto again = parser.getThumbnail(c.size, plat::Color::clear());
    ASSERT_TRUE(again);
    EXPECT_EQ(posetest::difference(*again, *thumb).most, 0);
  }
}
