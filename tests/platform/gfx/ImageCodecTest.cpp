// Every PNG colour type, bit depth and interlacing, and the common JPEG
// forms, at odd sizes, each written from known samples and decoded: exact
// for PNG (after premultiplication), within a few levels for JPEG.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"

using plat::Image;
using vxtest::JpegForm;
using vxtest::PngColour;
using vxtest::PngFixture;

namespace {

struct PictureSize {
  int width, height;
};
// One pixel, a size that ends every Adam7 pass part-way, one long row, and
// a size every pass of Adam7 holds pixels of.
const PictureSize kSizes[] = {{1, 1}, {3, 7}, {1023, 1}, {17, 13}};

// The premultiplied BGRA bytes Cairo keeps for straight RGBA samples.
std::vector<uint8_t> premultipliedBgra(const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> out(rgba.size());
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    for (int k = 0; k < 3; ++k) out[i + 2 - k] = static_cast<uint8_t>((rgba[i + k] * a + 127) / 255);
    out[i + 3] = static_cast<uint8_t>(a);
  }
  return out;
}

// The first pixel where `image` is off `expected` by more than `tolerance`
// in a channel, as text; empty when none is.
std::string firstDifference(const Image& image, const std::vector<uint8_t>& expectedBgra, int tolerance) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const uint8_t* got = image.data() + size_t(y) * size_t(image.stride()) + size_t(x) * 4;
      const uint8_t* want = &expectedBgra[(size_t(y) * size_t(image.width()) + size_t(x)) * 4];
      for (int k = 0; k < 4; ++k)
        if (std::abs(int(got[k]) - int(want[k])) > tolerance)
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + " byte " + std::to_string(k) + ": " +
                 std::to_string(got[k]) + " where " + std::to_string(want[k]) + " was written";
    }
  return "";
}

std::vector<PngFixture> everyPng() {
  struct Kind {
    PngColour colour;
    std::vector<int> depths;
  };
  const Kind kinds[] = {{PngColour::Grey, {1, 2, 4, 8, 16}},
                        {PngColour::Rgb, {8, 16}},
                        {PngColour::Palette, {1, 2, 4, 8}},
                        {PngColour::GreyAlpha, {8, 16}},
                        {PngColour::Rgba, {8, 16}}};
  std::vector<PngFixture> out;
  uint32_t seed = 1;
  for (const Kind& kind : kinds)
    for (int depth : kind.depths)
      for (bool interlaced : {false, true})
        for (const PictureSize& size : kSizes) {
          PngFixture f;
          f.colour = kind.colour;
          f.depth = depth;
          f.interlaced = interlaced;
          f.width = size.width;
          f.height = size.height;
          f.seed = seed++;
          out.push_back(f);
          // A transparent colour (a translucent palette) where the type has one.
          if (kind.colour == PngColour::Grey || kind.colour == PngColour::Rgb || kind.colour == PngColour::Palette) {
            f.transparentColour = true;
            f.seed = seed++;
            out.push_back(f);
          }
          // 16-bit files that name sRGB come out as those that name nothing.
          if (depth == 16) {
            for (auto chunk : {PngFixture::ColourChunk::Srgb, PngFixture::ColourChunk::Gamma045}) {
              f.transparentColour = false;
              f.chunk = chunk;
              f.seed = seed++;
              out.push_back(f);
            }
          }
        }
  return out;
}

TEST(ImageCodec, EveryPngKindDecodesToTheSamplesWritten) {
  for (const PngFixture& f : everyPng()) {
    SCOPED_TRACE(vxtest::describe(f));
    const auto picture = vxtest::makePng(f);
    auto image = Image::decode(picture.bytes);
    ASSERT_TRUE(image) << image.error().description();
    ASSERT_EQ((*image)->width(), f.width);
    ASSERT_EQ((*image)->height(), f.height);
    EXPECT_EQ(firstDifference(**image, premultipliedBgra(picture.rgba), 0), "");
  }
}

// A file that says its samples are linear light is brought to sRGB (the
// reference raises them to 1/2.2, so a level of rounding is allowed). 8-bit
// files only: libpng converts 16-bit ones through an 11-bit table, which
// merges the darkest few levels.
TEST(ImageCodec, ALinearGammaPngIsBroughtToSrgb) {
  for (bool interlaced : {false, true}) {
    PngFixture f;
    f.interlaced = interlaced;
    f.width = 17;
    f.height = 13;
    f.chunk = PngFixture::ColourChunk::GammaLinear;
    SCOPED_TRACE(vxtest::describe(f));
    const auto picture = vxtest::makePng(f);
    auto image = Image::decode(picture.bytes);
    ASSERT_TRUE(image) << image.error().description();
    EXPECT_EQ(firstDifference(**image, premultipliedBgra(picture.rgba), 1), "");
  }
}

TEST(ImageCodec, EveryJpegFormDecodesToRgbWithinAFewLevels) {
  for (JpegForm form : {JpegForm::Baseline, JpegForm::Progressive, JpegForm::Grey, JpegForm::AdobeCmyk,
                        JpegForm::PlainCmyk, JpegForm::Ycck})
    for (const PictureSize& size : kSizes) {
      SCOPED_TRACE(std::string(vxtest::nameOf(form)) + " " + std::to_string(size.width) + "x" +
                   std::to_string(size.height));
      const auto picture = vxtest::makeJpeg(form, size.width, size.height);
      plat::LogCapture log;
      auto image = Image::decode(picture.bytes);
      ASSERT_TRUE(image) << image.error().description();
      ASSERT_EQ((*image)->width(), size.width);
      ASSERT_EQ((*image)->height(), size.height);
      EXPECT_EQ(firstDifference(**image, premultipliedBgra(picture.rgba), 4), "");
      EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}

// Cut short, both formats are refused with the same reason and the decoder's
// own word in the log; cut after the last row (only the closing chunk or
// marker missing), both give the whole picture and a warning in the log.
TEST(ImageCodec, TruncatedFilesAreRefusedAlikeAndAShortEndIsLogged) {
  PngFixture f;
  f.width = 64;
  f.height = 64;
  const auto png = vxtest::makePng(f);
  const auto jpeg = vxtest::makeJpeg(JpegForm::Baseline, 64, 64);
  const auto progressive = vxtest::makeJpeg(JpegForm::Progressive, 64, 64);
  struct Cut {
    const char* name;
    std::string bytes;
    const char* logged;
  };
  const Cut cutShort[] = {
      {"png", png.bytes.substr(0, png.bytes.size() * 2 / 3), nullptr},
      {"jpeg", jpeg.bytes.substr(0, jpeg.bytes.size() * 2 / 3), "Premature end of JPEG file"},
      {"progressive jpeg", progressive.bytes.substr(0, progressive.bytes.size() * 2 / 3), "Premature end of JPEG file"},
  };
  for (const Cut& c : cutShort) {
    SCOPED_TRACE(c.name);
    plat::LogCapture log;
    auto image = Image::decode(c.bytes);
    ASSERT_FALSE(image);
    EXPECT_NE(image.error().localizedDescription().find("the file ends before the picture does"), std::string::npos)
        << image.error().localizedDescription();
    if (c.logged) {
      EXPECT_TRUE(log.contains(c.logged));
    }
  }
  const Cut endMissing[] = {
      {"png without IEND", png.bytes.substr(0, png.bytes.size() - 12), "Image: PNG: the picture is whole"},
      {"jpeg without EOI", jpeg.bytes.substr(0, jpeg.bytes.size() - 2), "Image: JPEG: Premature end of JPEG file"},
  };
  for (const Cut& c : endMissing) {
    SCOPED_TRACE(c.name);
    plat::LogCapture log;
    auto image = Image::decode(c.bytes);
    ASSERT_TRUE(image) << image.error().description();
    EXPECT_EQ(firstDifference(**image, premultipliedBgra(c.name[0] == 'p' ? png.rgba : jpeg.rgba), 4), "");
    EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "" : log.lines().front());
  }
}

}  // namespace
