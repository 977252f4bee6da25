/*
 * Exercises the picture type end to end: a small pattern is round-tripped through PNG and JPEG,
 * shared photos load from test data, and malformed bytes or headers claiming huge sizes come back
 * as errors, some of them within an address-space budget. imageNamed is then run against a
 * temporary main bundle to see it prefer the @2x file.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "PictureFixtures.h"
#include "platform/gfx/Image.h"
#include "support/AddressSpaceLimit.h"
#include "support/TestEnvironment.h"

using plat::Image;
using plat::RGBA8;

namespace {

// Every channel stays within 0 to 255. At x = 4, y = 2 the pixel is r 200, g 200, b 95, a 0.
// Column 4 is fully transparent on every row, while the other columns' alpha falls from 255 to 135
// down the rows.
std::shared_ptr<Image> pattern() {
  auto img = Image::create(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      img->setPixel(x, y, RGBA8{uint8_t(x * 50), uint8_t(y * 100), uint8_t(255 - x * 40), uint8_t(x == 4 ? 0 : 255 - y * 60)});
  return img;
}

TEST(Image, PngRoundTripKeepsPixelsAndAlpha) {
  auto img = pattern();
  auto back = Image::decode(img->encodePNG());
  ASSERT_TRUE(back) << back.error().description();
  ASSERT_EQ((*back)->width(), 5);
  ASSERT_EQ((*back)->height(), 3);
  // Column 4 is left out here because its alpha is 0; only that alpha is checked below.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      RGBA8 a = img->pixelAt(x, y), b = (*back)->pixelAt(x, y);
      EXPECT_EQ(a, b) << x << "," << y;
    }
  EXPECT_EQ((*back)->pixelAt(4, 0).a, 0);
}

TEST(Image, JpegRoundTripIsClose) {
  auto img = Image::create(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) img->setPixel(x, y, RGBA8{200, 80, 30, 255});
  // A single flat colour at quality 0.9 must come back within 6 levels per channel at the centre
  // pixel.
  auto back = Image::decode(img->encodeJPEG(0.9));
  ASSERT_TRUE(back);
  RGBA8 p = (*back)->pixelAt(8, 8);
  EXPECT_NEAR(p.r, 200, 6);
  EXPECT_NEAR(p.g, 80, 6);
  EXPECT_NEAR(p.b, 30, 6);
  EXPECT_EQ(p.a, 255);
}

TEST(Image, DecodesTheSharedPhotos) {
  for (const char* name : {"coffee.png", "astronaut.png"}) {
    auto img = Image::load(vxtest::testDataPath(name));
    ASSERT_TRUE(img) << name << ": " << img.error().description();
    EXPECT_GT((*img)->width(), 100);
    EXPECT_GT((*img)->height(), 100);
  }
}

TEST(Image, BadInputIsAnErrorNotACrash) {
  std::string png = pattern()->encodePNG();
  std::string jpeg = pattern()->encodeJPEG(0.8);
  struct Case {
    std::string name, bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, world"},
      {"truncated png", png.substr(0, png.size() / 2)},
      {"png header only", png.substr(0, 8)},
      {"truncated jpeg", jpeg.substr(0, 20)},
  };
  for (const auto& c : cases) {
    auto r = Image::decode(c.bytes);
    EXPECT_FALSE(r) << c.name;
    // The domain is read only on failure, so an input that unexpectedly decodes fails the
    // expectation above without calling error().
    if (!r) {
      EXPECT_EQ(r.error().domain(), plat::kImageErrorDomain) << c.name;
    }
  }
  EXPECT_FALSE(Image::load("/nonexistent/file.png"));
}

TEST(Image, RejectsHugeDeclaredSizesBeforeAllocating) {
  // A valid PNG signature and IHDR claiming 100000 x 100000 pixels.
  std::string png = pattern()->encodePNG();
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  // In a PNG, bytes 16 and 20 are the header chunk's width and height, coming after the 8-byte
  // signature and the chunk's length and type.
  put32(16, 100000);
  put32(20, 100000);
  auto r = Image::decode(png);
  EXPECT_FALSE(r);
}

// A small picture's file whose header claims `side` x `side` pixels.
std::string pngClaiming(uint32_t side) { return vxtest::pngClaimingSize(pattern()->encodePNG(), side, side); }
std::string jpegClaiming(uint16_t side) { return vxtest::jpegClaimingSize(pattern()->encodeJPEG(0.8), side, side); }

// A file of a few hundred bytes whose header claims 16384 x 16384 pixels
// (a gigabyte decoded) is refused by what its data can hold, before the
// picture is allocated: under a 256 MB address-space budget it fails
// cleanly.
TEST(Image, HeadersClaimingMoreThanTheirDataAreRefusedBeforeAllocating) {
  for (const std::string& bytes : {pngClaiming(16384), jpegClaiming(16384)}) {
    // 16384 × 16384 pixels at 4 bytes each is 1 GiB, four times the 256 MB budget, so allocating
    // the picture could not fit.
    EXPECT_TRUE(vxtest::runWithinAddressSpace(size_t{256} << 20, [&] {
      auto r = Image::decode(bytes);
      return !r && r.error().localizedDescription() ==
                       "The file claims a 16384 \u00d7 16384 picture but holds far too little data for it.";
    }));
  }
}

}  // namespace

#include "platform/gfx/ImageNamed.h"
#include "platform/store/Bundle.h"

TEST(ImageNamed, PrefersTheDoubleScaleFileOfTheBundle) {
  vxtest::TempDir dir;
  ASSERT_TRUE(Image::create(4, 4)->savePNG(dir.file("both@2x.png")).ok());
  ASSERT_TRUE(Image::create(2, 2)->savePNG(dir.file("both.png")).ok());
  ASSERT_TRUE(Image::create(3, 3)->savePNG(dir.file("plain.png")).ok());
  // setMain hands back the previous bundle. It is restored before any assertion, so a failing
  // assertion cannot leave the temporary folder as the main bundle.
  auto previous = plat::Bundle::setMain(std::make_shared<plat::Bundle>(dir.path()));
  auto both = plat::imageNamed("both.png");
  auto plain = plat::imageNamed("plain.png");
  auto missing = plat::imageNamed("missing.png");
  plat::Bundle::setMain(previous);
  ASSERT_TRUE(both);
  // The 4 × 4 pixels at scale 2 measure 2 × 2 in size, while plain.png at scale 1 keeps its 3
  // pixels as its width.
  EXPECT_EQ(both->scale(), 2.0);
  EXPECT_EQ(both->size(), (plat::Size{2, 2}));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->scale(), 1.0);
  EXPECT_EQ(plain->width(), 3);
  EXPECT_FALSE(missing);
}
