// The composed thumbnail of a pose, pixel by pixel, against pictures kept in
// tests/data. The pose is made of the test photos, so that a change in how
// a layer is resampled, masked or blended shows on every pixel, not only at
// the edges of flat colours. Each kept picture is the output of the plain
// Cairo composition (one image context per step); any faster way of
// composing must stay within 2/255 of it on every byte.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Digest.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "pose/PosePassword.h"
#include "pose/VXPoseParser.h"
#include "posegen/Fixtures.h"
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

// The SHA-1 of a picture's pixel bytes, row after row without padding.
std::string pixelDigest(const plat::Image& picture) {
  std::string rows;
  for (int y = 0; y < picture.height(); ++y)
    rows.append(reinterpret_cast<const char*>(picture.data()) + size_t(y) * size_t(picture.stride()),
                size_t(picture.width()) * 4);
  return plat::sha1Hex(rows);
}

}  // namespace

// The thumbnails as this program composes them today, to the byte: the
// benchmark's pose (a PNG frame, a JPEG colour with a JPEG mask, a JPEG
// tint, 2,000 outline commands) at the benchmark's size, and the photo pose
// at both sizes. A faster decoder or compositor must leave every byte as it
// is; a change meant to move pixels updates these digests with a word on
// why. Each pose is read and composed twice, by two readers, so that memory
// kept from the first picture cannot show through the second.
TEST_F(PoseThumbnailPictureTest, ThumbnailsKeepEveryByte) {
  vxtest::TempDir dir;
  const std::string bench = dir.file("bench.pgp");
  ASSERT_TRUE(posegen::writeBenchmarkArchive(bench, pose::posePassword(), 2000));
  const std::string photos = writePhotoPose(dir.file("photos.pgp"));
  ASSERT_FALSE(photos.empty());
  struct Case {
    const std::string& path;
    plat::Size size;
    const char* digest;
  } cases[] = {
      {bench, {320, 427}, "95e5f649667d3bdfbdb999f9e16a334f5df07369"},
      // Off the pixel grid on the right, in memory the picture above left.
      {photos, {319.75, 427}, "af9d59157c17926f3aec372eb26ba94bdae924b7"},
      {photos, {160, 213.5}, "5bac7fe009f2507b5b5b3d59c8fcc55dd60037e5"},
      {photos, {150, 150}, "91f2d05b043fb77ba14437d967fac1131b0200a2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " at " + std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
    for (int reading = 0; reading < 2; ++reading) {
      pose::VXPoseParser parser;
      ASSERT_EQ(parser.parseFileToData(c.path), pose::VXPoseParser::kConfigParsed);
      auto thumb = parser.getThumbnail(c.size, plat::Color::clear());
      ASSERT_TRUE(thumb);
      EXPECT_EQ(pixelDigest(*thumb), c.digest) << "reading " << reading;
    }
  }
}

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
