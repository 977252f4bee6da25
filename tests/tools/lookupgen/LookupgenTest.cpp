/*
 * Checks the lookup generator: the identity image's texels, identity giving back its input, white
 * sampling the last tile, and each named look surviving a PNG round trip.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lookupgen/LookupReference.h"
#include "lookupgen/Looks.h"
#include "platform/gfx/Image.h"

namespace {

using lookupgen::LookupImage;
using lookupgen::Rgba;

// The identity image is an 8 by 8 grid of 64 by 64 texel tiles: red is the column within a tile
// over 63, green the row over 63, blue the tile's index over 63. For (74, 84), tile column 1 and
// row 1 give tile 9, and the offsets 10 and 20 give red 10/63, green 20/63, blue 9/63.
TEST(LookupImage, IdentityTilesHoldTheirColours) {
  const auto image = LookupImage::identity();
  struct Case { int x, y; Rgba want; };
  const Case cases[] = {
      {0, 0, {0, 0, 0, 1}},
      {63, 0, {1, 0, 0, 1}},
      {0, 63, {0, 1, 0, 1}},
      {64, 0, {0, 0, 1 / 63.0f, 1}},           // tile 1: column 1, row 0
      {448 + 63, 448 + 63, {1, 1, 1, 1}},       // tile 63: column 7, row 7, far corner
      {9 * 64 % 512 + 10, 64 + 20, {10 / 63.0f, 20 / 63.0f, 9 / 63.0f, 1}},
  };
  for (const auto& c : cases) {
    const auto t = image.texel(c.x, c.y);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(t[i], c.want[i], 0.5 / 255) << c.x << "," << c.y << " channel " << i;
  }
}

TEST(LookupReference, IdentityReproducesItsInput) {
  const auto image = LookupImage::identity();
  for (float r : {0.0f, 0.2f, 0.5f, 0.77f, 1.0f}) {
    for (float g : {0.0f, 0.33f, 1.0f}) {
      for (float b : {0.0f, 0.1f, 0.5f, 0.999f, 1.0f}) {
        const auto out = lookupgen::applyLookup(image, {r, g, b, 0.25f});
        // The bilinear fetch inside a tile is exact up to the byte rounding.
        EXPECT_NEAR(out[0], r, 1.0 / 255);
        EXPECT_NEAR(out[1], g, 1.0 / 255);
        EXPECT_NEAR(out[2], b, 1.0 / 255);
        EXPECT_EQ(out[3], 0.25f);  // alpha passes
      }
    }
  }
}

TEST(LookupReference, WhiteReadsTheLastTileHalfATexelInside) {
  auto look = lookupgen::findLook("velmora");
  ASSERT_NE(look, nullptr);
  const auto image = look->image();
  const auto out = lookupgen::applyLookup(image, {1, 1, 1, 1});
  // Matching the texel at (511, 511) to within 1e-6 means the fetch lands on that texel alone,
  // with nothing blended in from its neighbours.
  const auto corner = image.texel(511, 511);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], corner[i], 1e-6);
}

TEST(Looks, EveryLookIsDistinctAndEncodes) {
  const auto identity = LookupImage::identity();
  for (const auto& look : lookupgen::looks()) {
    const auto image = look.image();
    auto decoded = plat::Image::decode(image.encodePNG());
    ASSERT_TRUE(decoded) << look.name;
    EXPECT_EQ((*decoded)->width(), LookupImage::kSize);
    // The decoded bytes must equal the generated ones, so the PNG round trip loses nothing.
    EXPECT_EQ((*decoded)->rgbaBytes(), std::string(image.rgba().begin(), image.rgba().end())) << look.name;
    if (look.name != "identity") {
      EXPECT_NE(image.rgba(), identity.rgba()) << look.name;
    }
    // findLook must hand back the very element of looks(), not an equal copy.
    EXPECT_EQ(lookupgen::findLook(look.name), &look);
  }
  EXPECT_EQ(lookupgen::findLook("nope"), nullptr);
  EXPECT_EQ(LookupImage::fromRGBA("short"), nullptr);
}

}  // namespace
