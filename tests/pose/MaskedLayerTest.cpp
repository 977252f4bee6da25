#include "pose/detail/MaskedLayer.h"

#include <gtest/gtest.h>

#include "platform/gfx/GraphicsContext.h"
#include "pose/TestPictures.h"

using posetest::photoAt;

// The colour through a mask at a smaller size, against the drawing context
// doing the same (clip to the mask, draw the colour without interpolation):
// opaque masks mask by luminance, others by alpha; shrink factors whole and
// not, equal and not along the two axes.
TEST(MaskedLayer, DrawsAsTheDrawingContextDoes) {
  struct Case {
    int colorW, colorH, maskW, maskH, w, h;
    bool opaqueMask;
  } cases[] = {
      {320, 427, 320, 427, 160, 213, true},  // the usual half size, a photo as the mask
      {320, 427, 320, 427, 160, 213, false},
      {200, 150, 100, 75, 60, 45, false},  // mask smaller than the colour
      {97, 61, 97, 61, 31, 17, true},      // 3.1 and 3.6 times
      {64, 64, 256, 256, 40, 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colorW << "x" << c.colorH << " mask " << c.maskW << "x" << c.maskH << " into "
                                    << c.w << "x" << c.h << (c.opaqueMask ? " opaque" : ""));
    auto color = photoAt("coffee.png", c.colorW, c.colorH);
    // A mask with its own alpha: a soft spot, partial alpha everywhere but
    // the middle and the corners.
    auto mask = c.opaqueMask ? photoAt("astronaut.png", c.maskW, c.maskH)
                             : posetest::spot(c.maskW, c.maskH, plat::Color(0, 0, 0, 1));
    ASSERT_TRUE(color && mask);
    ASSERT_TRUE(pose::detail::maskedLayerHandles(*color, *mask, c.w, c.h));
    plat::GraphicsContext ctx(plat::Size{double(c.w), double(c.h)}, 1.0);
    ctx.setInterpolationQuality(plat::InterpolationQuality::None);
    ctx.clipToMask(plat::Rect(0, 0, c.w, c.h), *mask);
    ctx.drawImage(plat::Rect(0, 0, c.w, c.h), *color);
    auto expected = ctx.makeImage();
    auto drawn = pose::detail::maskedLayer(*color, *mask, c.w, c.h);
    ASSERT_EQ(drawn->width(), c.w);
    ASSERT_EQ(drawn->height(), c.h);
    EXPECT_LE(posetest::difference(*drawn, *expected).most, 2);
  }
  // Enlarging or barely shrinking is left to the drawing context.
  auto small = photoAt("coffee.png", 40, 40);
  ASSERT_TRUE(small);
  EXPECT_FALSE(pose::detail::maskedLayerHandles(*small, *small, 40, 40));
  EXPECT_FALSE(pose::detail::maskedLayerHandles(*small, *small, 30, 20));
  EXPECT_FALSE(pose::detail::maskedLayerHandles(*small, *small, 20, 0));
}
