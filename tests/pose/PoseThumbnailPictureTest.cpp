// The composed thumbnail of a pose, pixel by pixel, against pictures kept in
// tests/data. The pose is made of the test photos, so that a change in how
// a layer is resampled, masked or blended shows on every pixel, not only at
// the edges of flat colours. Each kept picture is the output of the plain
// Cairo composition (one image context per step); any faster way of
// composing must stay within 2/255 of it on every byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "pose/PosePassword.h"
#include "pose/VXPoseParser.h"
#include "posegen/PoseBuilder.h"
#include "support/TestEnvironment.h"

namespace {

class PoseThumbnailPictureTest : public vxtest::VexloTest {};

std::shared_ptr<plat::Image> photo(const std::string& name) {
  auto loaded = plat::Image::load(vxtest::testDataPath(name));
  return loaded ? *loaded : nullptr;
}

// `source` scaled into width x height pixels.
std::shared_ptr<plat::Image> scaled(const plat::Image& source, int width, int height) {
  plat::GraphicsContext ctx(plat::Size{double(width), double(height)}, 1.0);
  ctx.setInterpolationQuality(plat::InterpolationQuality::Low);
  ctx.drawImage(plat::Rect(0, 0, width, height), source);
  return ctx.makeImage();
}

// `source` scaled, fading from opaque at the top to clear at the bottom.
std::shared_ptr<plat::Image> faded(const plat::Image& source, int width, int height) {
  plat::GraphicsContext ctx(plat::Size{double(width), double(height)}, 1.0);
  ctx.setInterpolationQuality(plat::InterpolationQuality::Low);
  ctx.drawImage(plat::Rect(0, 0, width, height), source);
  ctx.setBlendMode(plat::BlendMode::DestinationIn);
  ctx.drawLinearGradient({{0, plat::Color(0, 0, 0, 1)}, {1, plat::Color(0, 0, 0, 0)}}, {0, 0},
                         {0, double(height)});
  return ctx.makeImage();
}

// A soft round spot: opaque in the middle, clear at the corners.
std::shared_ptr<plat::Image> spot(int width, int height) {
  plat::GraphicsContext ctx(plat::Size{double(width), double(height)}, 1.0);
  ctx.drawRadialGradient({{0, plat::Color(1, 1, 1, 1)}, {1, plat::Color(1, 1, 1, 0)}},
                         {width / 2.0, height / 2.0}, 0, {width / 2.0, height / 2.0}, width / 2.0,
                         plat::kGradientDrawsAfterEndLocation);
  return ctx.makeImage();
}

// Every layer form and the blend modes that take different roads: a PNG
// with its own alpha (normal), colour with a JPEG alpha (screen, the mask
// made from the colour bytes), colour alone (multiply, written in
// capitals), colour with a PNG alpha (the non-separable color mode), and
// the outline on top. The bitmaps are scaled up by 2 to 4 and placed off
// the pixel grid; the outline lands at its own pixel size.
std::string writePhotoPose(const std::string& path) {
  auto coffee = photo("coffee.png");
  auto astronaut = photo("astronaut.png");
  if (!coffee || !astronaut) return "";
  posegen::PoseBuilder b("2.0", 640, 854);
  b.bitmapRGBA("frame.png", faded(*coffee, 320, 427)->encodePNG(), {"0 0 640 854", "normal", ""});
  b.bitmapRGBWithAlpha("face.jpg", scaled(*astronaut, 256, 256)->encodeJPEG(0.9), "face_a.jpg",
                       scaled(*astronaut, 256, 256)->encodeJPEG(0.9), {"64 100 512 600", "screen", ""});
  b.bitmapRGB("tint.jpg", scaled(*coffee, 150, 100)->encodeJPEG(0.9), {"101 503 300 201", "Multiply", ""});
  b.bitmapRGBWithAlpha("hue.png", scaled(*astronaut, 200, 200)->encodePNG(), "hue_a.png", spot(200, 200)->encodePNG(),
                       {"380 40 220 220", "color", ""});
  b.svgLayer("outline.svg", posegen::manyPathsSVG(640, 854, 300), {"0 0 640 854", "", ""});
  return b.write(path, pose::posePassword()) ? path : "";
}

// Largest difference of any byte (premultiplied), with where it is.
struct Difference {
  int most = 0, x = 0, y = 0, channel = 0;
};

Difference compare(const plat::Image& a, const plat::Image& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y) {
    const uint8_t* ra = a.data() + size_t(y) * a.stride();
    const uint8_t* rb = b.data() + size_t(y) * b.stride();
    for (int i = 0; i < a.width() * 4; ++i) {
      int diff = std::abs(int(ra[i]) - int(rb[i]));
      if (diff > d.most) d = {diff, i / 4, y, i % 4};
    }
  }
  return d;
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
    auto kept = photo(c.kept);
    ASSERT_TRUE(kept);
    ASSERT_EQ(thumb->width(), kept->width());
    ASSERT_EQ(thumb->height(), kept->height());
    Difference d = compare(*thumb, *kept);
    EXPECT_LE(d.most, 2) << "at pixel (" << d.x << ", " << d.y << "), byte " << d.channel;
    // A second picture from the same reader reuses the layers' textures.
    auto again = parser.getThumbnail(c.size, plat::Color::clear());
    ASSERT_TRUE(again);
    EXPECT_EQ(compare(*again, *thumb).most, 0);
  }
}
