#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/media/ImageFrameSource.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/TestPatternFrameSource.h"
#include "support/AddressSpaceLimit.h"
#include "support/TestEnvironment.h"

namespace {

// A picture whose top half is red and bottom half blue, its left column green.
std::shared_ptr<plat::Image> halves(int w, int h) {
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
      const bool top = y < h / 2;
      p[0] = x == 0 ? 0 : (top ? 255 : 0);
      p[1] = x == 0 ? 255 : 0;
      p[2] = x == 0 ? 0 : (top ? 0 : 255);
      p[3] = 255;
    }
  return plat::Image::fromRGBA(rgba.data(), w, h);
}

// The sensor lies on its side (the screen turns its frames a quarter
// clockwise): the picture's top comes out on the frame's left, its left
// column along the frame's bottom, at the frame's size.
TEST(ImageFrameSource, SensorPictureIsTurnedAndScaledOnceToTheFrame) {
  vxtest::TempDir dir;
  ASSERT_TRUE(halves(40, 20)->savePNG(dir.file("halves.png")).ok());
  auto source = plat::ImageFrameSource::loadSensorPicture(dir.file("halves.png"), 64, 48);
  ASSERT_TRUE(source) << source.error().localizedDescription();
  auto frame = (*source)->nextFrame(plat::kPixelFormat32BGRA, 64, 48);
  ASSERT_TRUE(frame);
  const uint8_t* right = frame->baseAddress() + 10 * frame->bytesPerRow() + 60 * 4;
  const uint8_t* left = frame->baseAddress() + 10 * frame->bytesPerRow() + 4 * 4;
  const uint8_t* bottom = frame->baseAddress() + 47 * frame->bytesPerRow() + 20 * 4;
  EXPECT_EQ((std::vector<int>{left[0], left[1], left[2]}), (std::vector<int>{0, 0, 255}));    // BGRA: red
  EXPECT_EQ((std::vector<int>{right[0], right[1], right[2]}), (std::vector<int>{255, 0, 0}));  // blue
  EXPECT_EQ((std::vector<int>{bottom[0], bottom[1], bottom[2]}), (std::vector<int>{0, 255, 0}));  // green
}

// What cannot serve as a camera picture is an error that says why in a
// person's words (the camera screen shows it): a missing file, something
// that is no picture, and a picture too small to show anything but a flat
// frame.
TEST(ImageFrameSource, PicturesThatCannotBeShownAreRefused) {
  vxtest::TempDir dir;
  ASSERT_TRUE(halves(1, 1)->savePNG(dir.file("dot.png")).ok());
  ASSERT_TRUE(halves(15, 200)->savePNG(dir.file("thin.png")).ok());
  ASSERT_TRUE(halves(16, 16)->savePNG(dir.file("small.png")).ok());
  std::FILE* f = std::fopen(dir.file("text.png").c_str(), "w");
  std::fputs("not a picture", f);
  std::fclose(f);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"missing.png", "The file cannot be opened: No such file or directory."},
      {"text.png", "The file is not a PNG or JPEG picture."},
      {"dot.png", "The picture is 1 \u00d7 1; this program shows pictures of at least 16 pixels a side."},
      {"thin.png", "The picture is 15 \u00d7 200; this program shows pictures of at least 16 pixels a side."},
  };
  for (const auto& c : cases) {
    auto source = plat::ImageFrameSource::loadSensorPicture(dir.file(c.name), 64, 48);
    ASSERT_FALSE(source) << c.name;
    EXPECT_EQ(source.error().localizedDescription(), c.reason) << c.name;
  }
  EXPECT_TRUE(plat::ImageFrameSource::loadSensorPicture(dir.file("small.png"), 64, 48));
}

// A large camera picture costs its decoded size and one frame on top of its
// file, no more: the load runs under exactly that budget (and a little for
// the decoder's rows). A 4096 x 4096 picture is 64 MB decoded; a second copy
// of it anywhere would not fit.
TEST(ImageFrameSource, LargePictureCostsItsDecodedSizePlusOneFrame) {
  constexpr int kSide = 4096, kFrameWidth = 2592, kFrameHeight = 1944;
  vxtest::TempDir dir;
  const std::string path = dir.file("large.png");
  size_t fileSize = 0;
  {
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      const size_t pixel = i / 4;
      rgba[i] = uint8_t(pixel % kSide);
      rgba[i + 1] = uint8_t(pixel / kSide);
      rgba[i + 2] = uint8_t((pixel * 7) >> 12);
      rgba[i + 3] = 255;
    }
    auto picture = plat::Image::fromRGBA(rgba.data(), kSide, kSide);
    rgba = {};
    const std::string bytes = picture->encodePNG();
    ASSERT_FALSE(bytes.empty());
    fileSize = bytes.size();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  const size_t decoded = size_t(kSide) * kSide * 4, frame = size_t(kFrameWidth) * kFrameHeight * 4;
  const size_t slack = size_t{16} << 20;
  EXPECT_TRUE(vxtest::runWithinAddressSpace(fileSize + decoded + frame + slack, [&] {
    auto source = plat::ImageFrameSource::loadSensorPicture(path, kFrameWidth, kFrameHeight);
    return bool(source);
  }));
}

TEST(TestPatternFrameSource, ItsProblemIsTakenOnce) {
  plat::TestPatternFrameSource plain;
  EXPECT_EQ(plain.takeProblem(), "");
  plat::TestPatternFrameSource failed("the picture is too small");
  EXPECT_EQ(failed.takeProblem(), "the picture is too small");
  EXPECT_EQ(failed.takeProblem(), "");
}

}  // namespace
