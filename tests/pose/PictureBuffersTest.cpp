#include "pose/detail/PictureBuffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

bool allClear(const plat::Image& image) {
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* row = image.data() + static_cast<size_t>(y) * static_cast<size_t>(image.stride());
    for (int x = 0; x < image.width() * 4; ++x)
      if (row[x] != 0) return false;
  }
  return true;
}

}  // namespace

// A picture made in memory an earlier picture of its size gave back starts
// as transparent as a new one, whatever was drawn there before.
TEST(PictureBuffers, ReusedMemoryStartsTransparent) {
  const uint8_t* first = nullptr;
  {
    auto picture = pose::detail::pooledPicture(37, 21, 2.0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 37);
    EXPECT_EQ(picture->height(), 21);
    EXPECT_EQ(picture->scale(), 2.0);
    EXPECT_TRUE(allClear(*picture));
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 37; ++x) picture->setPixel(x, y, plat::RGBA8{200, 100, 50, 255});
    first = picture->data();
  }
  auto again = pose::detail::pooledPicture(37, 21);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->data(), first);  // the memory was kept
  EXPECT_TRUE(allClear(*again));
  // Held at once, two pictures of one size have memory of their own.
  auto other = pose::detail::pooledPicture(37, 21);
  ASSERT_TRUE(other);
  EXPECT_NE(other->data(), again->data());
}

// Uncleared, a picture takes the memory as the last picture left it: its
// maker sets every pixel.
TEST(PictureBuffers, AnUnclearedPictureKeepsWhatWasLeft) {
  const uint8_t* first = nullptr;
  {
    auto picture = pose::detail::pooledPicture(29, 17);
    ASSERT_TRUE(picture);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 29; ++x) picture->setPixel(x, y, plat::RGBA8{10, 20, 30, 255});
    first = picture->data();
  }
  auto again = pose::detail::pooledPictureUncleared(29, 17, 2.0);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->data(), first);
  EXPECT_EQ(again->scale(), 2.0);
  EXPECT_EQ(again->pixelAt(28, 16), (plat::RGBA8{10, 20, 30, 255}));
  EXPECT_FALSE(pose::detail::pooledPictureUncleared(0, 17));
}

TEST(PictureBuffers, RefusesSizesNoPictureHas) {
  for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {plat::Image::kMaxDimension + 1, 1}})
    EXPECT_FALSE(pose::detail::pooledPicture(w, h)) << w << " x " << h;
}

// Pictures given back past the cap free the oldest memory first: however
// many go, what waits stays within the cap, and the newest waits for the
// next picture of its size. A picture larger than the cap is not kept.
TEST(PictureBuffers, IdleMemoryStaysWithinItsCap) {
  using pose::detail::idlePictureBytes;
  using pose::detail::kMaxIdlePictureBytes;
  constexpr int kSide = 1024;  // 4 MiB a picture
  std::vector<std::shared_ptr<plat::Image>> held;
  for (int i = 0; i < 10; ++i) {
    held.push_back(pose::detail::pooledPicture(kSide, kSide + i));
    ASSERT_TRUE(held.back());
  }
  const uint8_t* newest = held.back()->data();
  for (auto& picture : held) {
    picture.reset();
    EXPECT_LE(idlePictureBytes(), kMaxIdlePictureBytes);
  }
  EXPECT_GT(idlePictureBytes(), kMaxIdlePictureBytes / 2) << "memory is kept up to the cap";
  const size_t before = idlePictureBytes();
  pose::detail::pooledPicture(kSide, int(kMaxIdlePictureBytes / (4 * kSide)) + 1).reset();
  EXPECT_EQ(idlePictureBytes(), before);
  auto again = pose::detail::pooledPicture(kSide, kSide + 9);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->data(), newest);
}
