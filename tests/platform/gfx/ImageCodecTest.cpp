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
// reference raises them to 1/2.2, so a level of rounding is allowed), a
// palette's colours as much as samples. 8-bit files only: libpng converts
// 16-bit ones through an 11-bit table, which merges the darkest few levels.
TEST(ImageCodec, ALinearGammaPngIsBroughtToSrgb) {
  for (PngColour colour : {PngColour::Rgb, PngColour::Palette})
    for (bool interlaced : {false, true}) {
      PngFixture f;
      f.colour = colour;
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
                        JpegForm::PlainCmyk, JpegForm::Ycck, JpegForm::Arithmetic, JpegForm::ArithmeticProgressive})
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

constexpr const char* kCutShort = "The file ends before the picture does.";
constexpr const char* kDamaged = "The picture's data is damaged.";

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
      {"png", png.bytes.substr(0, png.bytes.size() * 2 / 3), "PNG: the file ends before the picture does"},
      {"jpeg", jpeg.bytes.substr(0, jpeg.bytes.size() * 2 / 3), "JPEG: Premature end of JPEG file"},
      {"progressive jpeg", progressive.bytes.substr(0, progressive.bytes.size() * 2 / 3),
       "JPEG: Premature end of JPEG file"},
  };
  for (const Cut& c : cutShort) {
    SCOPED_TRACE(c.name);
    plat::LogCapture log;
    auto image = Image::decode(c.bytes);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().localizedDescription(), kCutShort);
    EXPECT_TRUE(log.contains(std::string("Image: picture data: ") + c.logged));
    EXPECT_TRUE(log.contains(std::string("Image: picture data: ") + kCutShort));
  }
  const Cut endMissing[] = {
      {"png without IEND", png.bytes.substr(0, png.bytes.size() - 12), "Image: picture data: PNG: the picture is whole"},
      {"jpeg without EOI", jpeg.bytes.substr(0, jpeg.bytes.size() - 2),
       "Image: picture data: JPEG: Premature end of JPEG file"},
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

// libjpeg repairs these and only warns, or does not notice at all: grey rows
// past a cut that ends in an end marker, an arithmetic scan decoded on from
// made-up zeros, a progressive picture left blurred when its later scans are
// missing, a damaged arithmetic scan. Each is refused, with the reason a cut
// or damaged PNG gets.
TEST(ImageCodec, AJpegIsShownOnlyWhenItDecodedWhole) {
  const std::string baseline = vxtest::makeJpeg(JpegForm::Baseline, 64, 64).bytes;
  const std::string progressive = vxtest::makeJpeg(JpegForm::Progressive, 64, 64).bytes;
  const std::string arithmetic = vxtest::makeJpeg(JpegForm::Arithmetic, 64, 64).bytes;
  const std::string arithmeticProgressive = vxtest::makeJpeg(JpegForm::ArithmeticProgressive, 64, 64).bytes;
  const std::string endMarker = "\xff\xd9";
  std::string flipped = arithmetic;
  flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"baseline cut, end marker appended", baseline.substr(0, baseline.size() / 2) + endMarker, kCutShort},
      {"arithmetic cut", arithmetic.substr(0, arithmetic.size() / 2), kCutShort},
      {"arithmetic progressive cut", arithmeticProgressive.substr(0, arithmeticProgressive.size() / 2), kCutShort},
      {"progressive cut at a scan boundary", progressive.substr(0, vxtest::nthScan(progressive, 3)), kCutShort},
      {"progressive cut at a scan boundary, end marker appended",
       progressive.substr(0, vxtest::nthScan(progressive, 3)) + endMarker, kCutShort},
      {"arithmetic progressive cut at a scan boundary, end marker appended",
       arithmeticProgressive.substr(0, vxtest::nthScan(arithmeticProgressive, 6)) + endMarker, kCutShort},
      {"arithmetic with a byte flipped", flipped, kDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::LogCapture log;
    auto image = Image::decode(c.bytes);
    EXPECT_FALSE(image) << "shown as if whole";
    if (image) continue;
    EXPECT_EQ(image.error().localizedDescription(), c.reason);
    EXPECT_TRUE(log.contains(std::string("Image: picture data: ") + c.reason));
  }
}

// Stray bytes between header blocks are no damage to the picture: libjpeg
// skips them with a warning, which goes to the log, and the picture shows.
TEST(ImageCodec, StrayBytesBeforeTheFirstScanLeaveThePictureWhole) {
  const auto jpeg = vxtest::makeJpeg(JpegForm::Baseline, 32, 32);
  // After the JFIF block that follows the start-of-image marker.
  ASSERT_EQ(jpeg.bytes.compare(2, 2, "\xff\xe0"), 0);
  const size_t afterJfif = 4 + ((size_t(uint8_t(jpeg.bytes[4])) << 8) | uint8_t(jpeg.bytes[5]));
  plat::LogCapture log;
  auto image = Image::decode(jpeg.bytes.substr(0, afterJfif) + "stray" + jpeg.bytes.substr(afterJfif));
  ASSERT_TRUE(image) << image.error().description();
  EXPECT_EQ(firstDifference(**image, premultipliedBgra(jpeg.rgba), 4), "");
  EXPECT_TRUE(log.contains("JPEG: Corrupt JPEG data: 5 extraneous bytes before marker 0xdb"))
      << (log.lines().empty() ? "" : log.lines().front());
}

// Both checksums of a PNG's image data hold: the zlib stream's Adler-32
// catches a damaged sample whose chunk checksum was made to match (stored
// rows, one byte changed, IDAT's CRC computed again), and the chunk's CRC-32
// catches damage to the chunk whatever the stream says.
TEST(ImageCodec, APngWhoseDataDisagreesWithAChecksumIsRefused) {
  PngFixture f;
  f.width = 64;
  f.height = 64;
  f.stored = true;
  const auto png = vxtest::makePng(f);
  auto intact = Image::decode(png.bytes);
  ASSERT_TRUE(intact) << intact.error().description();
  EXPECT_EQ(firstDifference(**intact, premultipliedBgra(png.rgba), 0), "");

  const size_t idat = png.bytes.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  const uint32_t length = (uint32_t(uint8_t(png.bytes[idat - 4])) << 24) | (uint32_t(uint8_t(png.bytes[idat - 3])) << 16) |
                          (uint32_t(uint8_t(png.bytes[idat - 2])) << 8) | uint8_t(png.bytes[idat - 1]);
  const size_t crcAt = idat + 4 + length;
  // Past the zlib header (2 bytes) and the stored block's (5): row 10's
  // filter byte and the red of its second pixel.
  const size_t sample = idat + 4 + 2 + 5 + size_t(10) * (1 + 64 * 3) + 1 + 3;
  ASSERT_LT(sample, crcAt);
  std::string sampleChanged = png.bytes;
  sampleChanged[sample] = char(sampleChanged[sample] ^ 0xf9);
  const uint32_t crc = vxtest::pngChunkCrc(sampleChanged.substr(idat, 4 + length));
  for (int i = 0; i < 4; ++i) sampleChanged[crcAt + size_t(i)] = char(crc >> (24 - 8 * i));
  std::string crcChanged = png.bytes;
  crcChanged[crcAt + 3] = char(crcChanged[crcAt + 3] ^ 0x01);
  const struct {
    const char* name;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"a sample changed, the chunk's CRC made to match", sampleChanged, "PNG: IDAT: incorrect data check"},
      {"the chunk's CRC changed", crcChanged, "PNG: IDAT: CRC error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::LogCapture log;
    auto image = Image::decode(c.bytes);
    ASSERT_FALSE(image) << "the picture was shown, and nothing said";
    EXPECT_EQ(image.error().localizedDescription(), kDamaged);
    EXPECT_TRUE(log.contains(std::string("Image: picture data: ") + c.logged))
        << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_TRUE(log.contains(std::string("Image: picture data: ") + kDamaged));
  }
}

// A photo comes out as the phone shows it: each Exif orientation puts the
// stored corners where its definition says (a quarter turn swapping the
// sides), in either byte order of the Exif block.
TEST(ImageCodec, JpegsAreTurnedUprightByTheirExifOrientation) {
  // Stored 64 x 32: red top left, green top right, blue bottom left, white
  // bottom right, in 16-pixel squares JPEG keeps flat.
  constexpr int kWidth = 64, kHeight = 32;
  auto stored = Image::create(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool right = x >= kWidth / 2, bottom = y >= kHeight / 2;
      stored->setPixel(x, y, !right && !bottom ? plat::RGBA8{255, 0, 0, 255}
                             : right && !bottom ? plat::RGBA8{0, 255, 0, 255}
                             : !right          ? plat::RGBA8{0, 0, 255, 255}
                                               : plat::RGBA8{255, 255, 255, 255});
    }
  const std::string jpeg = stored->encodeJPEG(0.95);
  enum Corner { TL, TR, BL, BR };
  struct Case {
    int orientation;
    Corner red, green, blue;
  };
  const Case cases[] = {{1, TL, TR, BL}, {2, TR, TL, BR}, {3, BR, BL, TR}, {4, BL, BR, TL},
                        {5, TL, BL, TR}, {6, TR, BR, TL}, {7, BR, TR, BL}, {8, BL, TL, BR}};
  for (const Case& c : cases) {
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (bigEndian ? " MM" : " II"));
      auto image = Image::decode(vxtest::withExifOrientation(jpeg, c.orientation, bigEndian));
      ASSERT_TRUE(image) << image.error().description();
      const bool turned = c.orientation >= 5;
      EXPECT_EQ((*image)->width(), turned ? kHeight : kWidth);
      EXPECT_EQ((*image)->height(), turned ? kWidth : kHeight);
      auto at = [&](Corner corner) {
        const int w = (*image)->width(), h = (*image)->height();
        return (*image)->pixelAt(corner == TR || corner == BR ? w - 4 : 3, corner == BL || corner == BR ? h - 4 : 3);
      };
      auto near = [](plat::RGBA8 got, plat::RGBA8 want) {
        return std::abs(got.r - want.r) < 40 && std::abs(got.g - want.g) < 40 && std::abs(got.b - want.b) < 40;
      };
      EXPECT_TRUE(near(at(c.red), {255, 0, 0, 255}));
      EXPECT_TRUE(near(at(c.green), {0, 255, 0, 255}));
      EXPECT_TRUE(near(at(c.blue), {0, 0, 255, 255}));
      EXPECT_TRUE(near(at(Corner(TL + TR + BL + BR - c.red - c.green - c.blue)), {255, 255, 255, 255}));
    }
  }
}

}  // namespace
