// The built-in packs shipped in the bundle: every card is read by the pack
// list, and every pose archive it names opens as a format 2.0 pose with
// bitmap and SVG layers, a shape, a thumbnail and, where the card has one, a
// face guide.

#include <gtest/gtest.h>

#include <set>

#include "platform/store/Bundle.h"
#include "pose/VXPoseParser.h"
#include "pose/packs/VXMyPackObject.h"
#include "pose/packs/VXStoreLayout.h"
#include "support/TestEnvironment.h"

namespace {

using BuiltInPacksTest = vxtest::VexloTest;

TEST_F(BuiltInPacksTest, EveryCardOpensAsARealPose) {
  pose::VXMyPackObject list;
  ASSERT_TRUE(list.localCardsArray());
  const auto& cards = *list.localCardsArray();
  std::set<std::string> products;
  int faces = 0, fronts = 0, rates = 0;
  ASSERT_GE(cards.size(), 8u);
  for (const auto& card : cards) {
    SCOPED_TRACE(card->psId().value_or("?"));
    ASSERT_TRUE(card->pgpPath() && card->productId());
    products.insert(*card->productId());
    fronts += card->front() == std::optional<std::string>("true");
    rates += card->rate() == std::optional<std::string>("true");
    ASSERT_TRUE(card->imageObject()->imageUrl());
    EXPECT_TRUE(pose::VXStoreLayout::bundleResourcePath(*card->imageObject()->imageUrl())) << "card picture in the bundle";

    auto archive = pose::VXStoreLayout::bundleResourcePath(*card->pgpPath());
    ASSERT_TRUE(archive);
    pose::VXPoseParser pose;
    ASSERT_EQ(pose.parseFileToData(*archive), pose::VXPoseParser::kConfigParsed);
    EXPECT_EQ(pose.version(), "2.0");
    bool bitmap = false, svg = false;
    for (const auto& layer : pose.layers()) {
      bitmap = bitmap || !layer->rgbaFile().empty();
      svg = svg || !layer->svgFile().empty();
    }
    EXPECT_TRUE(bitmap && svg);
    EXPECT_FALSE(pose.shapeFile().empty());
    EXPECT_FALSE(pose.thumbFile().empty());
    faces += pose.face().faceSupport;
    auto thumb = pose.getThumbnail({60, 90}, plat::Color::white());
    ASSERT_TRUE(thumb);
    EXPECT_GT(thumb->width(), 0);
  }
  EXPECT_GE(products.size(), 2u) << "at least two packs";
  EXPECT_GT(faces, 0);
  EXPECT_GT(fronts, 0);
  EXPECT_GT(rates, 0);
}

}  // namespace
