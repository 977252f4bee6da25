/*
 * GL tests of VXFilterSceneGroup. They cover how blend-mode names map to table indices and to pass
 * filters, and how layers fold into shared passes or keep a pass of their own. They also check
 * that the group's first and last filters are its first and last passes, and how placement moves a
 * layer within the frame. Placement is checked against the CPU function placed, and the colour,
 * screen and multiply blends against per-pixel references over the seeded base image. The
 * fixture's render connects a stack-held group to a picture for one synchronous pass and reads the
 * group's output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camera/filters/FilterReference.h"
#include "camera/UIImageGPU.h"
#include "camera/filters/VXFilterNormal.h"
#include "camera/filters/VXFilterSceneBlend.h"
#include "camera/filters/VXFilterSceneColor.h"
#include "camera/filters/VXFilterSceneGroup.h"
#include "camera/filters/VXFilterSceneLayers.h"
#include "pix/PixImageConversion.h"
#include "pix/PixPicture.h"
#include "platform/gfx/Image.h"
#include "pose/VXPoseParserLayer.h"
#include "support/GlTestHarness.h"

namespace {

using camera::VXFilterSceneGroup;
using vxtest::Color4;

// Builds a pose layer from a texture, a bounding box and a blend-mode name, defaulting to
// "normal"; the texture may be null.
std::shared_ptr<pose::VXPoseParserLayer> layerOf(std::shared_ptr<plat::Image> texture, plat::Rect box,
                                                 const std::string& blendMode = "normal") {
  auto layer = std::make_shared<pose::VXPoseParserLayer>();
  layer->setTexture(std::move(texture));
  layer->setBbox(box);
  layer->setBlendMode(blendMode);
  return layer;
}

// A w×h texture with every pixel set to one colour.
std::shared_ptr<plat::Image> solidLayer(int w, int h, plat::RGBA8 colour) {
  auto image = plat::Image::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->setPixel(x, y, colour);
  return image;
}

// The layer's texels as the filters see them: premultiplied.
Color4 premultipliedAt(const plat::Image& image, float u, float v) {
  // Raw bytes are copied into a PixImage tagged BGRA, so sampleOf reads them through that byte
  // order. The copy length is the PixImage's byte count, so the source must hold width·height·4
  // bytes.
  auto pix = std::make_shared<pix::PixImage>(image.width(), image.height(), pix::PixImage::ByteOrder::BGRA);
  std::copy(image.data(), image.data() + pix->bytes().size(), pix->data());
  return vxtest::sampleOf(*pix, u, v);
}

// Where a frame position (x, y in 0..1) falls in a layer; the shader's placement.
bool placed(float x, float y, pix::PixPoint centre, float scaleX, float scaleY, float angle, float k, float& u,
            float& v) {
  // The x offset is divided by the proportion k before rotation and multiplied back into u
  // afterwards. At the centre, rx = ry = 0 gives u = v = 0.5; with no turn, scale 1 and k 1, x =
  // centre.x + 0.25 gives u = 0.75.
  float rx = (x - centre.x) / k, ry = y - centre.y;
  float s = std::sin(-angle), c = std::cos(-angle);
  u = (rx * c - ry * s) * (1.0f / scaleX) * k + 0.5f;
  v = (rx * s + ry * c) * (1.0f / scaleY) + 0.5f;
  // Edges are inclusive: only points inside the layer's unit square count as covered.
  return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

class VXFilterSceneTest : public vxtest::GlTest {
 protected:
  std::shared_ptr<pix::PixImage> render(VXFilterSceneGroup& group, const std::shared_ptr<pix::PixImage>& base) {
    auto picture = pix::PixPicture::create(base);
    std::shared_ptr<VXFilterSceneGroup> held(&group, [](VXFilterSceneGroup*) {});
    picture->addTarget(held);
    vxtest::processAndWait(*picture);
    auto out = group.newCGImageFromCurrentlyProcessedOutputWithOrientation(pix::PixImageOrientation::Up);
    picture->removeAllTargets();
    return out;
  }
};

// Lookup ignores case ("sCrEeN" gives 2), and both the empty name and the unknown "glow" fall back
// to index 0.
TEST(VXFilterSceneBlendNamesTest, BlendModeIndicesComeFromThePoseTable) {
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"normal", 0}, {"SoftLight", 8}, {"sCrEeN", 2}, {"color", 10}, {"COLOR", 10}, {"hardlight", 9},
               {"", 0}, {"glow", 0}};
  for (const Case& c : cases) EXPECT_EQ(camera::VXFilterSceneBlend::getBlendmode(c.name), c.index) << c.name;
}

TEST_F(VXFilterSceneTest, BlendModeNamesPickTheShaderAndTheMap) {
  // Screen, overlay and soft-light layers come with a blend map picture; multiply has none.
  EXPECT_TRUE(camera::VXFilterSceneBlend::createWithBlendmode("ScReEn")->blendPicture());
  EXPECT_TRUE(camera::VXFilterSceneBlend::createWithBlendmode("overlay")->blendPicture());
  EXPECT_TRUE(camera::VXFilterSceneBlend::createWithBlendmode("SoftLight")->blendPicture());
  EXPECT_FALSE(camera::VXFilterSceneBlend::createWithBlendmode("multiply")->blendPicture());

  VXFilterSceneGroup group(true);
  auto texture = solidLayer(4, 4, {255, 0, 0, 255});
  VXFilterSceneGroup::Layers layers = {layerOf(texture, {0, 0, 1, 1}, "Color"), layerOf(texture, {0, 0, 1, 1}, "color"),
                                       layerOf(texture, {0, 0, 1, 1}, "COLOR"), layerOf(texture, {0, 0, 1, 1}, "Screen")};
  group.setBitmapLayers(&layers);
  // The three colour-named layers share one pass, and the Screen layer starts a second one.
  ASSERT_EQ(group.sceneFilters().size(), 2u) << "three layers share a pass; the map layer keeps its own";
  auto pass = std::dynamic_pointer_cast<camera::VXFilterSceneLayers>(group.sceneFilters()[0]);
  ASSERT_TRUE(pass);
  ASSERT_EQ(pass->layerCount(), 3u);
  EXPECT_EQ(pass->layerBlend(0), camera::VXSceneLayerBlend::Colour);
  EXPECT_EQ(pass->layerBlend(1), camera::VXSceneLayerBlend::Colour);
  // The table test gives "COLOR" index 10, yet in the pass only "Color" and "color" draw with the
  // colour blend; "COLOR" draws plain.
  EXPECT_EQ(pass->layerBlend(2), camera::VXSceneLayerBlend::Plain) << "only two spellings get the colour blend";
  EXPECT_FALSE(pass->blendPicture(2));
  auto mapPass = std::dynamic_pointer_cast<camera::VXFilterSceneLayers>(group.sceneFilters()[1]);
  ASSERT_TRUE(mapPass);
  EXPECT_EQ(mapPass->layerBlend(0), camera::VXSceneLayerBlend::Map);
  EXPECT_TRUE(mapPass->blendPicture(0));
  // One source picture per layer across both passes.
  EXPECT_EQ(group.sourcePictures().size(), 4u);
  // Input enters the first pass and output leaves the last one.
  EXPECT_EQ(group.initialFilters().front(), group.sceneFilters().front());
  EXPECT_EQ(group.terminalFilter(), group.sceneFilters().back());
}

TEST_F(VXFilterSceneTest, NoLayersIsOnePassThroughFilter) {
  VXFilterSceneGroup group(true);
  auto first = group.sceneFilters().front();
  // Passing null to a group with no layers keeps the very same pass filter object.
  group.setBitmapLayers(nullptr);
  EXPECT_EQ(group.sceneFilters().front(), first) << "nil on a fresh group changes nothing";
  auto texture = solidLayer(4, 4, {255, 0, 0, 255});
  VXFilterSceneGroup::Layers two = {layerOf(texture, {0, 0, 1, 1}), layerOf(texture, {0, 0, 1, 1})};
  group.setBitmapLayers(&two);
  // Two plain layers fold into a single pass.
  EXPECT_EQ(group.filterCount(), 1u) << "two layers, one pass";
  VXFilterSceneGroup::Layers none;
  // An empty list, unlike null, rebuilds the group as one VXFilterNormal pass-through with no
  // source pictures.
  group.setBitmapLayers(&none);
  ASSERT_EQ(group.sceneFilters().size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<camera::VXFilterNormal>(group.sceneFilters().front()));
  EXPECT_TRUE(group.sourcePictures().empty());
  EXPECT_EQ(group.filterCount(), 1u);
  EXPECT_EQ(group.terminalFilter(), group.sceneFilters().front());
}

TEST_F(VXFilterSceneTest, ALayerWithoutATextureIsSkippedAndTheOthersKeepTheirBoxes) {
  VXFilterSceneGroup group(true);
  VXFilterSceneGroup::Layers layers = {layerOf(nullptr, {0, 0, 0.5, 0.5}),
                                       layerOf(solidLayer(4, 4, {255, 0, 0, 255}), {0.5, 0.5, 0.5, 0.5})};
  group.setBitmapLayers(&layers);
  ASSERT_EQ(group.sceneFilters().size(), 1u);
  // Centre 0.5, scale 1, no turn and proportion 1 place each layer's box directly on the frame.
  group.setBitmapCenter({0.5f, 0.5f}, 1, 1, 0, 1);
  auto out = render(group, vxtest::solidImage(8, 8, 0x000000FF));
  // Pixel 6 has centre 6.5 / 8 ≈ 0.81, inside the textured box 0.5..1. Pixel 1 at ≈ 0.19 lies only
  // in the skipped layer's box, so it stays black.
  EXPECT_EQ(vxtest::pixelAt(*out, 6, 6), 0xFF0000FFu) << "the textured layer draws in its own box";
  EXPECT_EQ(vxtest::pixelAt(*out, 1, 1), 0x000000FFu);
}

TEST_F(VXFilterSceneTest, ALayerMovedOffTheFrameLeavesTheImageUnchanged) {
  VXFilterSceneGroup group(true);
  VXFilterSceneGroup::Layers layers = {layerOf(solidLayer(4, 4, {255, 0, 0, 255}), {0.25, 0.25, 0.5, 0.5})};
  group.setBitmapLayers(&layers);
  auto base = vxtest::variedImage(8, 8);
  // A centre far outside the unit frame must leave every pixel exactly unchanged, not just within
  // tolerance.
  group.setBitmapCenter({3.0f, -2.0f}, 1, 1, 0.3f, 1);
  EXPECT_EQ(vxtest::maxDifference(*render(group, base), *base), 0);
  group.setBitmapCenter({0.5f, 0.5f}, 1, 1, 0, 1);
  auto out = render(group, base);
  // Pixel 4 has centre 4.5 / 8 ≈ 0.56, inside the box 0.25..0.75. Shifting by 8 drops alpha and
  // compares only RGB.
  EXPECT_EQ(vxtest::pixelAt(*out, 4, 4) >> 8, 0xFF0000u);
  // Pixel (0, 0) has centre 0.0625, outside the box.
  EXPECT_EQ(vxtest::pixelAt(*out, 0, 0), vxtest::pixelAt(*base, 0, 0)) << "outside the layer the image stays";
}

TEST_F(VXFilterSceneTest, AQuarterTurnAndAnAspectMatchThePlacementReference) {
  // Left half red, right half blue.
  auto texture = plat::Image::create(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) texture->setPixel(x, y, x < 2 ? plat::RGBA8{255, 0, 0, 255} : plat::RGBA8{0, 0, 255, 255});
  struct Case {
    pix::PixPoint centre;
    float scale, angle, proportion;
  } cases[] = {{{0.5f, 0.5f}, 1.0f, float(M_PI / 2), 1.0f}, {{0.4f, 0.55f}, 0.6f, 0.5f, 1.5f}};
  for (const Case& c : cases) {
    VXFilterSceneGroup group(true);
    VXFilterSceneGroup::Layers layers = {layerOf(texture, {0, 0, 1, 1})};
    group.setBitmapLayers(&layers);
    group.setBitmapCenter(c.centre, c.scale, c.scale, c.angle, c.proportion);
    auto base = vxtest::solidImage(16, 16, 0x00FF00FF);
    auto out = render(group, base);
    auto want = vxtest::shadeImage(*base, [&](const Color4& b, float x, float y) {
      float u, v;
      // Outside the layer the base passes through untouched.
      if (!placed(x, y, c.centre, c.scale, c.scale, c.angle, c.proportion, u, v)) return b;
      Color4 l = premultipliedAt(*texture, u, v);
      // Over blend of the sampled layer texel: the base is scaled by 1 − layer alpha, then the
      // layer colour is added.
      return Color4{b[0] * (1 - l[3]) + l[0], b[1] * (1 - l[3]) + l[1], b[2] * (1 - l[3]) + l[2], b[3]};
    });
    EXPECT_LE(vxtest::maxDifference(*out, *want), 2) << c.angle;
  }
  VXFilterSceneGroup group(true);
  VXFilterSceneGroup::Layers layers = {layerOf(texture, {0, 0, 1, 1})};
  group.setBitmapLayers(&layers);
  // At pixel (8, 2), rx = 0.0625 and ry ≈ −0.344; the turn gives u ≈ 0.156, left half, so red. At
  // (8, 13), ry ≈ 0.344 gives u ≈ 0.844, blue.
  group.setBitmapCenter({0.5f, 0.5f}, 1, 1, float(M_PI / 2), 1);
  auto out = render(group, vxtest::solidImage(16, 16, 0x00FF00FF));
  EXPECT_EQ(vxtest::pixelAt(*out, 8, 2), 0xFF0000FFu) << "the layer's left half turns to the top";
  EXPECT_EQ(vxtest::pixelAt(*out, 8, 13), 0x0000FFFFu);
}

TEST_F(VXFilterSceneTest, ColourAndMapBlendsMatchTheirReferences) {
  auto base = vxtest::variedImage(8, 8);
  // These weights (0.3, 0.59, 0.11) differ from the lum of the colour test.
  auto lum = [](float r, float g, float b) { return 0.3f * r + 0.59f * g + 0.11f * b; };
  // Shifts all channels by the luminance gap, then pulls out-of-range channels toward L, keeping
  // luminance. For example, c = (1, 0, 0) with l = 0.8 becomes (1.5, 0.5, 0.5), then is scaled
  // back to (1.0, 0.714, 0.714).
  auto setlum = [&](float c[3], float l) {
    float d = l - lum(c[0], c[1], c[2]);
    for (int i = 0; i < 3; ++i) c[i] += d;
    float L = lum(c[0], c[1], c[2]);
    float n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    if (n < 0)
      for (int i = 0; i < 3; ++i) c[i] = L + ((c[i] - L) * L) / (L - n);
    if (x > 1)
      for (int i = 0; i < 3; ++i) c[i] = L + ((c[i] - L) * (1 - L)) / (x - L);
  };
  auto screenMap = camera::UIImageGPU::gpuDecodePngNamed("filter_blend_screen.jpg", 0.5f);
  ASSERT_TRUE(screenMap);
  auto screen = pix::pixImageFromImage(*screenMap);
  struct Case {
    const char* mode;
    plat::RGBA8 colour;
    std::function<Color4(const Color4& b, const Color4& l)> blend;
  } cases[] = {
      {"color", {200, 60, 30, 160},
       [&](const Color4& b, const Color4& l) {
         float c[3] = {l[0], l[1], l[2]};
         // The layer's colour is given the base's luminance, then mixed over the base by the layer
         // alpha; the base alpha stays.
         setlum(c, lum(b[0], b[1], b[2]));
         Color4 out{0, 0, 0, b[3]};
         for (int i = 0; i < 3; ++i) out[i] = b[i] * (1 - l[3]) + c[i] * l[3];
         return out;
       }},
      {"screen", {90, 180, 40, 255},
       [&](const Color4& b, const Color4& l) {
         Color4 out{0, 0, 0, b[3]};
         // Each channel reads the screen map at column layer·alpha and row base channel.
         for (int i = 0; i < 3; ++i) out[i] = vxtest::sampleOf(*screen, l[i] * l[3], b[i])[i];
         return out;
       }},
      {"multiply", {90, 180, 40, 128},
       [&](const Color4& b, const Color4& l) {
         // The multiply reference is the plain over formula, identical to the one used in the
         // placement test.
         return Color4{b[0] * (1 - l[3]) + l[0], b[1] * (1 - l[3]) + l[1], b[2] * (1 - l[3]) + l[2], b[3]};
       }},
  };
  for (const Case& c : cases) {
    VXFilterSceneGroup group(true);
    auto texture = solidLayer(4, 4, c.colour);
    VXFilterSceneGroup::Layers layers = {layerOf(texture, {0, 0, 1, 1}, c.mode)};
    group.setBitmapLayers(&layers);
    group.setBitmapCenter({0.5f, 0.5f}, 1, 1, 0, 1);
    // Any point of the solid texture gives the same colour; the centre is used.
    const Color4 l = premultipliedAt(*texture, 0.5f, 0.5f);
    auto want = vxtest::shadeImage(*base, [&](const Color4& b, float, float) { return c.blend(b, l); });
    EXPECT_LE(vxtest::maxDifference(*render(group, base), *want), 2) << c.mode;
  }
}

}  // namespace
