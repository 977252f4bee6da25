// The row pass that makes decoded pixels premultiplied BGRA, held to the
// one formula for every sample and alpha, in runs of every length the
// vector form splits unevenly.

#include "platform/gfx/detail/Premultiply.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Premultiply, TheRowPassGivesTheFormulasBytesForEverySampleAndAlpha) {
  // Pixel (c, a): red c, green 255 - c, blue c ^ 0x5a, alpha a.
  std::vector<uint8_t> pixels;
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c)
      pixels.insert(pixels.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c ^ 0x5a), uint8_t(a)});
  const std::vector<uint8_t> straight = pixels;
  for (size_t from = 0, width = 1; from < 65536; from += width, width = width % 7 + 1)
    plat::detail::premultiplyRgbaToBgra(pixels.data() + from * 4, std::min(width, 65536 - from));
  for (size_t i = 0; i < 65536; ++i) {
    const uint8_t* s = &straight[i * 4];
    const uint8_t* p = &pixels[i * 4];
    const uint8_t want[4] = {plat::detail::premultiply(s[2], s[3]), plat::detail::premultiply(s[1], s[3]),
                             plat::detail::premultiply(s[0], s[3]), s[3]};
    ASSERT_TRUE(std::equal(want, want + 4, p)) << "sample " << int(s[0]) << ", alpha " << int(s[3]);
  }
}
