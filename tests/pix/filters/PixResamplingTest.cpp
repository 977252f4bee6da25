// The Lanczos resampling against a CPU reference: each pass nine taps one
// incoming texel apart, read with linear filtering at the output's pixel
// centres, through an 8-bit texture between the passes.
#include <gtest/gtest.h>

#include "pix/filters/PixLanczosResamplingFilter.h"
#include "pix/filters/FilterHarness.h"

namespace pix_resampling_test {

using vxtest::filters::Picture;
using vxtest::filters::Rgba;

const float kLanczosTaps[5] = {0.38026f, 0.27667f, 0.08074f, -0.02612f, -0.02143f};

// Resamples `in` to width x height, the taps `step` apart (in texture
// coordinates) along (dx, dy).
Picture lanczosPass(const Picture& in, int width, int height, float step, int dx, int dy) {
  Picture out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float u = vxtest::filters::centre(x, width), v = vxtest::filters::centre(y, height);
      Rgba sum{};
      for (int k = -4; k <= 4; ++k) {
        const Rgba c = vxtest::filters::sample(in, u + float(k * dx) * step, v + float(k * dy) * step);
        for (size_t i = 0; i < 4; ++i) sum[i] += c[i] * kLanczosTaps[std::abs(k)];
      }
      out.at(x, y) = sum;
    }
  return out;
}

Picture lanczos(const Picture& in, int width, int height) {
  const Picture first = vxtest::filters::quantised(lanczosPass(in, in.width, height, 1.0f / float(in.height), 0, 1));
  return lanczosPass(first, width, height, 1.0f / float(in.width), 1, 0);
}

class PixResamplingTest : public vxtest::GlTest {};

TEST_F(PixResamplingTest, LanczosMatchesItsReference) {
  const Picture in = Picture::synthetic(30, 24);
  for (pix::PixSize size : {pix::PixSize{15, 12}, pix::PixSize{20, 30}}) {
    auto filter = std::make_shared<pix::PixLanczosResamplingFilter>();
    filter->forceProcessingAtSize(size);
    const Picture out = vxtest::filters::render(filter, in);
    EXPECT_TRUE(vxtest::filters::picturesNear(out, lanczos(in, int(size.width), int(size.height)), 2))
        << size.width << "x" << size.height;
  }
  // A flat colour keeps its value (the taps add up to one).
  const Picture flat(16, 16, Picture::quantised({0.2f, 0.6f, 0.9f, 1}));
  auto filter = std::make_shared<pix::PixLanczosResamplingFilter>();
  filter->forceProcessingAtSize({8, 8});
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(filter, flat), Picture(8, 8, flat.at(0, 0)), 1));
}

TEST_F(PixResamplingTest, LanczosFollowsANewIncomingSize) {
  auto filter = std::make_shared<pix::PixLanczosResamplingFilter>();
  filter->forceProcessingAtSize({10, 8});
  vxtest::filters::render(filter, Picture::synthetic(20, 16));
  const Picture larger = Picture::synthetic(40, 32);
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(filter, larger), lanczos(larger, 10, 8), 2));
}

}  // namespace pix_resampling_test
