/*
 * Tests the pictures that VXPoseParser builds from a parsed pose: textures for bitmap layers,
 * thumbnails made from a thumb file, from the layers or from an outline, the shape image with a
 * margin, and the outline SVG document. It also covers the lookup of blend-mode names and
 * rendering with VXSimpleSVG. Archives come either from the shared fixtures or are built per test
 * with PoseBuilder and the pose password, then parsed in folder or memory form. Pixels are sampled
 * in points through at(), so a 160-point thumbnail at scale 2 is 320 pixels wide.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "pose/PoseBlendMode.h"
#include "pose/PoseFixtures.h"
#include "pose/PosePassword.h"
#include "pose/VXPoseParser.h"
#include "pose/VXSimpleSVG.h"
#include "pose/svg/SVGDocument.h"
#include "posegen/PoseBuilder.h"
#include "support/TestEnvironment.h"

using posetest::fixture;

namespace {

class PosePicturesTest : public vxtest::VexloTest {};

// Turns point coordinates into pixel coordinates by the image's own scale and truncates; at scale
// 2, the point (40, 80) reads pixel (80, 160).
plat::RGBA8 at(const plat::Image& img, double xPoints, double yPoints) {
  return img.pixelAt(static_cast<int>(xPoints * img.scale()), static_cast<int>(yPoints * img.scale()));
}

}  // namespace

TEST_F(PosePicturesTest, BitmapLayersInEachForm) {
  pose::VXPoseParser p;
  ASSERT_EQ(p.parseFile(fixture("v2-full.pgp")), -2);
  auto layers = p.getBitmapLayers();
  ASSERT_EQ(layers.size(), 4u) << "the SVG layer is left out";
  for (const auto& l : layers) ASSERT_TRUE(l->texture());
  // rgba: red left half, clear right half.
  EXPECT_EQ(layers[0]->texture()->pixelAt(10, 50), (plat::RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(layers[0]->texture()->pixelAt(50, 50).a, 0);
  // rgb with a PNG alpha: green where the mask is opaque.
  EXPECT_EQ(layers[1]->texture()->pixelAt(10, 50), (plat::RGBA8{0, 255, 0, 255}));
  EXPECT_EQ(layers[1]->texture()->pixelAt(50, 50).a, 0);
  // rgb with a JPEG alpha: the mask's colour is the alpha.
  EXPECT_GT(layers[2]->texture()->pixelAt(10, 50).a, 240);
  EXPECT_GT(layers[2]->texture()->pixelAt(10, 50).b, 240);
  EXPECT_LT(layers[2]->texture()->pixelAt(54, 50).a, 15);
  // rgb alone at the slow-device scale.
  pose::VXPoseParser slow;
  ASSERT_EQ(slow.parseFile(fixture("v2-full.pgp")), -2);
  // The factor shrinks each texture; the default call on the first reader keeps the full 32
  // pixels, as checked just below.
  auto small = slow.getBitmapLayers(0.7);
  EXPECT_EQ(small[3]->texture()->width(), 22);  // floor(32 * 0.7)
  EXPECT_EQ(layers[3]->texture()->width(), 32);
  // A built texture is kept.
  auto again = p.getBitmapLayers();
  EXPECT_EQ(again[0]->texture(), layers[0]->texture());

  pose::VXPoseParser svgOnly;
  ASSERT_EQ(svgOnly.parseFile(fixture("v2-svg-only.pgp")), -2);
  // An archive whose only layer is an SVG gives an empty list of bitmap layers, not a failure.
  EXPECT_TRUE(svgOnly.getBitmapLayers().empty());
}

TEST_F(PosePicturesTest, ThumbnailFromTheThumbFileCoversAndCrops) {
  pose::VXPoseParser p;
  ASSERT_EQ(p.parseFileToData(fixture("v2-thumb.pgp")), -2);
  auto thumb = p.getThumbnail({160, 160}, plat::Color::clear());
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->size(), (plat::Size{160, 160}));
  // 200 x 100 scaled by 1.6 and centred: 80 points cut off each side, so the
  // red-blue edge of the picture lies in the middle.
  EXPECT_EQ(at(*thumb, 40, 80), (plat::RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(at(*thumb, 120, 80), (plat::RGBA8{0, 0, 255, 255}));
  // Point y = 1 near the top edge is still red, because the crop is horizontal only: 100 x 1.6 =
  // 160 fills the height exactly.
  EXPECT_EQ(at(*thumb, 40, 1), (plat::RGBA8{255, 0, 0, 255}));

  pose::VXPoseParser broken;
  ASSERT_EQ(broken.parseFileToData(fixture("thumb-broken.pgp")), -2);
  // A thumb file that does not decode gives no thumbnail.
  EXPECT_FALSE(broken.getThumbnail({160, 160}, plat::Color::clear()));
}

TEST_F(PosePicturesTest, ThumbnailComposesTheLayers) {
  pose::VXPoseParser p;
  ASSERT_EQ(p.parseFileToData(fixture("v2-one-bitmap.pgp")), -2);
  auto thumb = p.getThumbnail({160, 160}, plat::Color::white());
  ASSERT_TRUE(thumb);
  // s = 1/6: the 640 x 960 layer fills the middle 106.67 points.
  EXPECT_EQ(at(*thumb, 80, 80), (plat::RGBA8{255, 0, 0, 255}));
  // A width of 640 / 6 = 106.67 points, centred, spans 26.67 to 133.33. So x = 28 lies inside and
  // is red, while 25 and 135 lie outside on the white background.
  EXPECT_EQ(at(*thumb, 28, 80), (plat::RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(at(*thumb, 25, 80), (plat::RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(at(*thumb, 135, 80), (plat::RGBA8{255, 255, 255, 255}));

  // A layer with a blend mode other than normal: grey background.
  pose::VXPoseParser full;
  ASSERT_EQ(full.parseFileToData(fixture("v2-full.pgp")), -2);
  auto composed = full.getThumbnail({160, 160}, plat::Color::white());
  ASSERT_TRUE(composed);
  // Point 5 lies left of the document's area and so shows the background. That background is grey
  // (40, 40, 40) instead of the requested white, because a layer of v2-full uses a blend mode
  // other than normal.
  EXPECT_EQ(at(*composed, 5, 80), (plat::RGBA8{40, 40, 40, 255}));

  pose::VXPoseParser none;
  ASSERT_EQ(none.parseFileToData(fixture("neither.pgp")), -3);
  // Parsing returned -3 and left nothing to compose, so there is no thumbnail.
  EXPECT_FALSE(none.getThumbnail({160, 160}, plat::Color::white()));
}

TEST_F(PosePicturesTest, ThumbnailBlendsEachLayerWithItsMode) {
  vxtest::TempDir dir;
  const std::string path = dir.file("blend.pgp");
  ASSERT_TRUE(posegen::PoseBuilder("2.0", 640, 960)
                  .bitmapRGB("base.png", posegen::solidPNG(64, 96, {128, 128, 128, 255}), {"0 0 640 960", "", ""})
                  .bitmapRGB("top.png", posegen::solidPNG(64, 96, {200, 100, 50, 255}), {"0 0 640 960", "multiply", ""})
                  .write(path, pose::posePassword()));
  pose::VXPoseParser p;
  ASSERT_EQ(p.parseFileToData(path), -2);
  auto thumb = p.getThumbnail({160, 160}, plat::Color::white());
  ASSERT_TRUE(thumb);
  // Multiplied, not painted over: 128 x (200, 100, 50) / 255.
  plat::RGBA8 c = at(*thumb, 80, 80);
  // Worked out: 128 x 200 / 255 = 100.4, 128 x 100 / 255 = 50.2 and 128 x 50 / 255 = 25.1; the
  // tolerance of 2 covers rounding.
  EXPECT_NEAR(c.r, 100, 2);
  EXPECT_NEAR(c.g, 50, 2);
  EXPECT_NEAR(c.b, 25, 2);
}

TEST_F(PosePicturesTest, GreyBackgroundForAnyBlendNameButNormal) {
  struct Case {
    const char* blend;
    bool grey;
  } cases[] = {{"plus", true}, {"Multiply", true}, {"NORMAL", false}, {"normal", false}, {"", false}};
  // NORMAL counts as normal, so the name is compared without case, and an empty name also keeps
  // white. The name plus maps to index 0 in poseBlendModeIndex yet still turns the background
  // grey, so the choice goes by the name, not by the index.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blend);
    vxtest::TempDir dir;
    const std::string path = dir.file("one.pgp");
    ASSERT_TRUE(posegen::PoseBuilder("2.0", 640, 960)
                    .bitmapRGBA("a.png", posegen::solidPNG(64, 96, {255, 0, 0, 255}), {"0 0 640 960", c.blend, ""})
                    .write(path, pose::posePassword()));
    pose::VXPoseParser p;
    ASSERT_EQ(p.parseFileToData(path), -2);
    auto thumb = p.getThumbnail({160, 160}, plat::Color::white());
    ASSERT_TRUE(thumb);
    EXPECT_EQ(at(*thumb, 5, 80), c.grey ? (plat::RGBA8{40, 40, 40, 255}) : (plat::RGBA8{255, 255, 255, 255}));
  }
}

TEST_F(PosePicturesTest, ThumbnailOfAnOutlinePose) {
  pose::VXPoseParser p;
  ASSERT_EQ(p.parseFileToData(fixture("v1.pgp")), 1);
  auto thumb = p.getThumbnail({160, 160}, plat::Color::white());
  ASSERT_TRUE(thumb);
  // viewBox 320 x 480 fitted into 320 x 320 pixels (160 points at scale 2).
  EXPECT_EQ(thumb->width(), 214);  // 213.3 rounded up
  // Fitted by height with a factor of 320 / 480 = 2/3, so the width is 320 x 2/3 = 213.33 pixels
  // before rounding up.
  EXPECT_EQ(thumb->height(), 320);
}

TEST_F(PosePicturesTest, ShapeImageWithMargin) {
  pose::VXPoseParser p;
  ASSERT_EQ(p.parseFile(fixture("v2-full.pgp")), -2);
  plat::Rect bounds;
  // The bounds reach past the unit square by the same amount on each side: x runs from -0.2 to 1.2
  // and y from -0.1 to 1.1.
  auto shape = p.getShapeImage(2, &bounds);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->width(), 280);
  EXPECT_EQ(shape->height(), 480);
  EXPECT_DOUBLE_EQ(bounds.x(), -20.0 / 100);
  EXPECT_DOUBLE_EQ(bounds.y(), -20.0 / 200);
  EXPECT_DOUBLE_EQ(bounds.width(), 140.0 / 100);
  EXPECT_DOUBLE_EQ(bounds.height(), 240.0 / 200);
}

TEST_F(PosePicturesTest, OutlineDocumentOfEachVersion) {
  plat::LogCapture quiet;
  struct Case {
    const char* file;
    const char* expect;  // title, "doc" for any document, "" for none
  } cases[] = {{"v1.pgp", "doc"},         {"v2-full.pgp", "doc"}, {"v2.5.pgp", "Update needed"},
               {"v10.0.pgp", "doc"},      {"v2-one-bitmap.pgp", ""}, {"cfg-escape.pgp", ""}};
  for (const auto& c : cases) {
    pose::VXPoseParser p;
    // The return code is not checked, so getSVGDocument is tried on every archive whatever parsing
    // returned.
    p.parseFile(fixture(c.file));
    auto doc = p.getSVGDocument();
    if (std::string(c.expect).empty()) {
      EXPECT_FALSE(doc) << c.file;
      continue;
    }
    ASSERT_TRUE(doc) << c.file;
    // For v2.5 the reader gives a generated document with this title in place of the archive's own
    // outline.
    if (std::string(c.expect) != "doc") {
      EXPECT_EQ(doc->title(), c.expect) << c.file;
    } else {
      // The archive's own outline: versions compare as text, so "10.0" is not newer than "2.0".
      EXPECT_NE(doc->title(), "Update needed") << c.file;
      EXPECT_FALSE(doc->children().empty()) << c.file;
    }
  }
}

TEST_F(PosePicturesTest, ConfigNamesOutsideTheArchiveReadNothing) {
  // Real files at the names the configuration gives, beside the unpacking folder.
  const std::string outside = plat::Paths::shared().temporary();
  const std::string svg = posegen::silhouetteSVG(640, 960, "red");
  ASSERT_TRUE(plat::writeFileAtomically(outside + "/secret.png", posegen::solidPNG(8, 8, {255, 0, 0, 255})).ok());
  ASSERT_TRUE(plat::writeFileAtomically(outside + "/outline.svg", svg).ok());
  ASSERT_TRUE(plat::writeFileAtomically(outside + "/shape.svg", svg).ok());
  plat::LogCapture quiet;
  pose::VXPoseParser escape;
  ASSERT_EQ(escape.parseFile(fixture("cfg-escape.pgp")), -2);
  // The escaping layer is still listed, but its texture stays null, and the shape image and
  // outline document are refused as well, even though real files sit at those names.
  ASSERT_EQ(escape.getBitmapLayers().size(), 1u);
  EXPECT_TRUE(escape.getBitmapLayers().front()->texture() == nullptr);
  EXPECT_FALSE(escape.getShapeImage(1, nullptr));
  EXPECT_FALSE(escape.getSVGDocument());
}

TEST(PoseBlendMode, NamesAndIndices) {
  struct Case {
    const char* name;
    int32_t index;
  } cases[] = {{"normal", 0},     {"multiply", 1},  {"Screen", 2},   {"OVERLAY", 3},  {"darken", 4},
               {"lighten", 5},    {"colordodge", 6}, {"colorburn", 7}, {"SoftLight", 8}, {"hardlight", 9},
               {"color", 10},     {"", 0},          {"plus", 0},     {"colour", 0}};
  // Lookup ignores case and covers eleven names with indices 0 to 10; unknown or empty names give
  // 0.
  for (const auto& c : cases) EXPECT_EQ(pose::poseBlendModeIndex(c.name), c.index) << c.name;
  EXPECT_EQ(pose::poseBlendModeForIndex(10), plat::BlendMode::Color);
  // An index past the last mode falls back to Normal.
  EXPECT_EQ(pose::poseBlendModeForIndex(11), plat::BlendMode::Normal);
}

TEST(VXSimpleSVG, FillsOrStrokesEachPath) {
  const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"100\" viewBox=\"0 0 50 100\">";
  pose::VXSimpleSVG filled(head + "<path fill=\"red\" d=\"M 0 0 L 50 0 L 50 100 L 0 100 Z\"/></svg>");
  // The 50 x 100 viewBox is fitted by height into 100 x 100 points, giving 50 x 100 points, which
  // is 100 x 200 pixels at scale 2.
  auto img = filled.renderToImage({100, 100}, plat::Color::white());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 100);
  EXPECT_EQ(img->height(), 200);
  EXPECT_EQ(img->pixelAt(50, 100), (plat::RGBA8{255, 0, 0, 255}));

  // A stroke colour without width: stroked one unit (x scale 2) wide, not filled.
  pose::VXSimpleSVG stroked(head + "<path fill=\"red\" stroke=\"black\" d=\"M 10 50 L 40 50\"/></svg>");
  auto line = stroked.renderToImage({100, 100}, plat::Color::white());
  ASSERT_TRUE(line);
  // The line at y = 50 falls on pixel row 100. Row 103 lies beyond its 2-pixel width and stays
  // white, which also shows that the red fill was not applied.
  EXPECT_EQ(line->pixelAt(50, 100), (plat::RGBA8{0, 0, 0, 255}));
  EXPECT_EQ(line->pixelAt(50, 103), (plat::RGBA8{255, 255, 255, 255}));

  plat::LogCapture log;
  pose::VXSimpleSVG arc(head + "<path fill=\"blue\" d=\"M 0 0 A 5 5 0 0 1 10 10 L 50 0 L 50 100 Z\"/></svg>");
  ASSERT_TRUE(arc.renderToImage({100, 100}, plat::Color::white()));
  // The arc command is not drawn; the renderer logs it and still returns a picture.
  EXPECT_TRUE(log.contains("unsupported command A"));

  pose::VXSimpleSVG noViewBox("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\"><path d=\"M0 0 L 1 1\"/></svg>");
  // With no viewBox there is nothing to scale from, so both overloads return nothing; the empty
  // document below does the same.
  EXPECT_FALSE(noViewBox.renderToImage({100, 100}, plat::Color::white()));
  EXPECT_FALSE(noViewBox.renderToImage({100, 100}, {5, 5}, plat::Color::white()));
  pose::VXSimpleSVG empty("");
  EXPECT_FALSE(empty.renderToImage({100, 100}, plat::Color::white()));
}

TEST(VXSimpleSVG, DensityFollowsTheScreenScale) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"100\" viewBox=\"0 0 50 100\">"
                          "<path fill=\"red\" d=\"M 0 0 L 50 0 L 50 100 L 0 100 Z\"/></svg>";
  struct Case {
    double screenScale;
    int width, height;
  } cases[] = {{2.0, 100, 200}, {1.0, 65, 130}, {3.0, 65, 130}};
  // Scale 2.0 gives 2 pixels per point (100 x 200), while 1.0 and 3.0 both give 65 x 130, which is
  // 1.3 pixels per point.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screenScale);
    auto img = pose::VXSimpleSVG(svg, c.screenScale).renderToImage({100, 100}, plat::Color::white());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), c.width);
    EXPECT_EQ(img->height(), c.height);
  }
}

// Boxes come from the archive: far off, tiny, huge or not numbers, next to
// an ordinary layer, blended with a mode the thumbnail draws itself. Each
// gives a picture (or none) without undefined arithmetic.
TEST_F(PosePicturesTest, ThumbnailOfOddBoxes) {
  const char* boxes[] = {"1e30 0 640 960", "0 -1e30 640 960", "0 0 1e-30 960", "0 0 1e30 1e30", "nan 0 640 960",
                         "-3e9 5 7e9 1"};
  for (const char* box : boxes) {
    SCOPED_TRACE(box);
    vxtest::TempDir dir;
    const std::string path = dir.file("odd.pgp");
    ASSERT_TRUE(posegen::PoseBuilder("2.0", 640, 960)
                    .bitmapRGB("base.png", posegen::solidPNG(64, 96, {128, 128, 128, 255}), {"0 0 640 960", "", ""})
                    .bitmapRGB("odd.png", posegen::solidPNG(64, 96, {200, 100, 50, 255}), {box, "screen", ""})
                    .write(path, pose::posePassword()));
    pose::VXPoseParser p;
    ASSERT_EQ(p.parseFileToData(path), -2);
    auto thumb = p.getThumbnail({160, 160}, plat::Color::white());
    // A picture may be absent; when there is one, it is the full 160 points at scale 2, whatever
    // the box.
    if (thumb) {
      EXPECT_EQ(thumb->width(), 320);
    }
  }
}
