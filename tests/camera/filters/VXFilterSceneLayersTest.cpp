// The scene group draws up to five layers in one pass. These tests hold it
// to the chain it replaced, one VXFilterSceneBlend or VXFilterSceneColor
// pass per layer, in every blend mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "camera/filters/FilterReference.h"
#include "camera/filters/VXFilterLookup.h"
#include "camera/filters/VXFilterSceneBlend.h"
#include "camera/filters/VXFilterSceneColor.h"
#include "camera/filters/VXFilterSceneGroup.h"
#include "camera/filters/VXFilterSceneLayers.h"
#include "camera/detail/BundlePicture.h"
#include "lookupgen/Looks.h"
#include "pix/PixImage.h"
#include "pix/PixPicture.h"
#include "platform/gfx/Image.h"
#include "pose/VXPoseParserLayer.h"
#include "support/GlTestHarness.h"

namespace {

using camera::VXFilterSceneGroup;

// A layer picture with colour and alpha running across it: soft edges,
// fully clear and fully opaque texels in one small image.
std::shared_ptr<plat::Image> rampLayer(int seed) {
  auto image = plat::Image::create(12, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const uint8_t a = static_cast<uint8_t>(std::min(255, x * 26));
      image->setPixel(x, y, {static_cast<uint8_t>((x * 20 + seed * 70) & 255), static_cast<uint8_t>((y * 25 + seed * 40) & 255),
                             static_cast<uint8_t>((seed * 90 + x * y * 3) & 255), a});
    }
  return image;
}

struct Placement {
  pix::PixPoint centre;
  float scale, angle, proportion;
};

const plat::Rect kBoxes[] = {{0.0, 0.0, 0.7, 0.8}, {0.3, 0.2, 0.6, 0.6}, {0.1, 0.4, 0.8, 0.5},
                             {0.5, 0.0, 0.5, 1.0}, {0.2, 0.1, 0.5, 0.5}, {0.0, 0.5, 1.0, 0.5},
                             {0.4, 0.3, 0.3, 0.3}};

VXFilterSceneGroup::Layers layersOf(const std::vector<std::string>& modes) {
  VXFilterSceneGroup::Layers layers;
  for (size_t i = 0; i < modes.size(); ++i) {
    auto layer = std::make_shared<pose::VXPoseParserLayer>();
    layer->setTexture(rampLayer(static_cast<int>(i)));
    layer->setBbox(kBoxes[i % std::size(kBoxes)]);
    layer->setBlendMode(modes[i]);
    layers.push_back(layer);
  }
  return layers;
}

std::shared_ptr<pix::PixImage> renderThrough(const std::shared_ptr<pix::PixInput>& first, pix::PixOutput& last,
                                             const std::shared_ptr<pix::PixImage>& base) {
  auto picture = pix::PixPicture::create(base);
  picture->addTarget(first);
  vxtest::processAndWait(*picture);
  auto out = last.newCGImageFromCurrentlyProcessedOutputWithOrientation(pix::PixImageOrientation::Up);
  picture->removeAllTargets();
  return out;
}

// The layers as one pass each, as the scene group drew them before.
std::shared_ptr<pix::PixImage> passByPass(const VXFilterSceneGroup::Layers& layers, const Placement& p,
                                          const std::shared_ptr<pix::PixImage>& base) {
  std::vector<std::shared_ptr<camera::VXFilterTexture6>> chain;
  std::vector<std::shared_ptr<pix::PixPicture>> pictures;
  for (const auto& layer : layers) {
    std::shared_ptr<camera::VXFilterSceneBlend> filter;
    if (layer->blendMode() == "Color" || layer->blendMode() == "color") filter = std::make_shared<camera::VXFilterSceneColor>();
    else filter = camera::VXFilterSceneBlend::createWithBlendmode(layer->blendMode());
    if (!chain.empty()) chain.back()->addTarget(filter, 0);
    auto picture = camera::detail::premultipliedPicture(layer->texture());
    picture->addTarget(filter, 1);
    picture->processImage();
    const auto placed =
        VXFilterSceneGroup::layerPlacement(layer->bbox(), p.centre, p.scale, p.scale, p.angle, p.proportion);
    filter->setCenter(placed.center, placed.scaleX, placed.scaleY, p.angle, p.proportion);
    chain.push_back(filter);
    pictures.push_back(picture);
  }
  auto out = renderThrough(chain.front(), *chain.back(), base);
  for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->removeTarget(chain[i + 1]);
  return out;
}

class VXFilterSceneLayersTest : public vxtest::GlTest {};

TEST_F(VXFilterSceneLayersTest, FoldedPassesMatchOnePassPerLayerInEveryBlendMode) {
  // Over most of the frame, and small or partly off the frame, turned: the
  // pass draws layers only near their boxes and copies the rest.
  const Placement placements[] = {{{0.45f, 0.55f}, 0.9f, 0.4f, 1.5f},
                                  {{0.75f, 0.3f}, 0.35f, 0.7f, 1.5f},
                                  {{0.1f, 0.85f}, 0.6f, -1.9f, 0.75f}};
  struct Case {
    std::vector<std::string> modes;
    size_t passes;
  };
  std::vector<Case> cases;
  for (const char* mode : {"normal", "multiply", "darken", "lighten", "colordodge", "colorburn", "hardlight", "color",
                           "Color", "COLOR", "", "glow"})
    cases.push_back({{mode, mode, mode}, 1});
  // A map layer keeps a pass of its own.
  for (const char* mode : {"screen", "overlay", "softlight", "SoftLight"}) cases.push_back({{mode, mode, mode}, 3});
  cases.push_back({{"normal", "Screen", "color", "overlay", "SoftLight"}, 5});
  cases.push_back({{"overlay", "color", "normal", "screen", "softlight", "color", "multiply"}, 5});
  cases.push_back({{"normal", "color", "normal", "multiply", "color", "normal", "color", "normal"}, 2});
  auto base = vxtest::variedImage(48, 32, true);
  for (const Placement& placement : placements)
  for (const auto& [modes, passes] : cases) {
    const auto layers = layersOf(modes);
    VXFilterSceneGroup group(true);
    group.setBitmapLayers(&layers);
    group.setBitmapCenter(placement.centre, placement.scale, placement.scale, placement.angle, placement.proportion);
    EXPECT_EQ(group.sceneFilters().size(), passes) << modes.front() << " and " << modes.size() - 1 << " more";
    std::shared_ptr<VXFilterSceneGroup> held(&group, [](VXFilterSceneGroup*) {});
    auto folded = renderThrough(held, group, base);
    auto want = passByPass(layers, placement, base);
    EXPECT_LE(vxtest::maxDifference(*folded, *want), 2)
        << modes.front() << " and " << modes.size() - 1 << " more, placed at " << placement.centre.x;
    EXPECT_GT(vxtest::maxDifference(*folded, *base), 16) << "the layers draw at all: " << modes.front();
  }
}

}  // namespace

TEST_F(VXFilterSceneLayersTest, ALookTakesThePassThroughsPlaceOrFollowsTheLayers) {
  // The group with a look against the group without one feeding the look
  // filter of its own, the chain a look drew before: a steep look magnifies
  // the smallest difference in the layers' result, so the last pass must
  // hand it the 8-bit result a pass of its own would have read.
  // Over most of the frame, and small and turned, so the look reads both
  // the layers' result and input 0.
  const Placement placements[] = {{{0.5f, 0.45f}, 1.1f, -0.3f, 0.75f}, {{0.75f, 0.3f}, 0.35f, 0.7f, 1.5f}};
  const Placement& placement = placements[0];
  auto table = std::make_shared<pix::PixImage>(512, 512);
  table->bytes() = lookupgen::findLook("fantasy")->image().rgba();
  auto tablePicture = pix::PixPicture::create(table);
  auto look = std::make_shared<camera::VXFilterLookup>();
  auto separateLook = std::make_shared<camera::VXFilterLookup>();
  tablePicture->addTarget(look, 1);
  tablePicture->addTarget(separateLook, 1);
  auto base = vxtest::variedImage(48, 32, true);
  struct Case {
    std::vector<std::string> modes;
    size_t passes;
  } cases[] = {{{}, 1}, {{"normal"}, 1}, {{"multiply", "color", "normal"}, 1}, {{"screen"}, 1},
               {{"normal", "overlay"}, 2}, {{"softlight", "color"}, 2},
               {{"normal", "color", "normal", "multiply", "color", "normal"}, 2}};
  for (const Placement& placement : placements)
  for (const auto& [modes, passes] : cases) {
    const auto layers = layersOf(modes);
    auto place = [&](VXFilterSceneGroup& group) {
      group.setBitmapLayers(&layers);
      group.setBitmapCenter(placement.centre, placement.scale, placement.scale, placement.angle, placement.proportion);
    };
    auto withLook = std::make_shared<VXFilterSceneGroup>(true);
    withLook->setLook(look);
    place(*withLook);
    EXPECT_EQ(withLook->sceneFilters().size(), passes) << modes.size() << " layers";
    EXPECT_EQ(withLook->terminalFilter(), withLook->sceneFilters().back()) << "the look filter never draws";
    auto without = std::make_shared<VXFilterSceneGroup>(true);
    place(*without);
    without->addTarget(separateLook, 0);
    const auto got = renderThrough(withLook, *withLook, base);
    EXPECT_LE(vxtest::maxDifference(*got, *renderThrough(without, *separateLook, base)), 1) << modes.size() << " layers";
    EXPECT_GT(vxtest::maxDifference(*got, *base), 16) << "the look colours the frame";
    without->removeTarget(separateLook);
  }
  // Placement sent before the look survives the rebuild the look makes.
  const auto layers = layersOf({"normal", "color"});
  auto late = std::make_shared<VXFilterSceneGroup>(true);
  late->setBitmapLayers(&layers);
  late->setBitmapCenter(placement.centre, placement.scale, placement.scale, placement.angle, placement.proportion);
  late->setLook(look);
  auto without = std::make_shared<VXFilterSceneGroup>(true);
  without->setBitmapLayers(&layers);
  without->setBitmapCenter(placement.centre, placement.scale, placement.scale, placement.angle, placement.proportion);
  without->addTarget(separateLook, 0);
  EXPECT_LE(vxtest::maxDifference(*renderThrough(late, *late, base), *renderThrough(without, *separateLook, base)), 1);
  without->removeTarget(separateLook);
}
