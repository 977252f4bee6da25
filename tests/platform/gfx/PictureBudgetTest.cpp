// The decode budget every picture is held to before its pixels are
// allocated: the sides, the coded data a size needs, a JPEG's scans. Files
// built to cost far more than they carry are refused within a few hundred
// megabytes of address space, and each refusal says what is wrong in words.

#include <gtest/gtest.h>

#include <string>

#include "PictureFixtures.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "support/AddressSpaceLimit.h"

using plat::Image;
using vxtest::JpegForm;

namespace {

constexpr size_t kBudgetBytes = size_t{300} << 20;

// `jpeg` with `bytes` of comment blocks after its start-of-image marker.
std::string paddedWithComments(const std::string& jpeg, size_t bytes) {
  std::string padding;
  while (padding.size() < bytes) {
    constexpr size_t kBlock = 65533;
    padding += std::string("\xff\xfe\xff\xff", 4) + std::string(kBlock, 'c');
  }
  return jpeg.substr(0, 2) + padding + jpeg.substr(2);
}

// A few kilobytes of arithmetic-coded progressive data, and a baseline file
// carrying two megabytes of comments (the whole file would pass a floor
// counted over all its bytes), each claiming 16384 x 16384: a gigabyte of
// pixels and more of coefficients. Only the scans' data counts, for every
// coding.
TEST(PictureBudget, SmallScansClaimingHugePicturesAreRefusedBeforeAllocating) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"arithmetic progressive", vxtest::jpegClaimingSize(vxtest::makeJpeg(JpegForm::ArithmeticProgressive, 16, 16).bytes,
                                                         16384, 16384)},
      {"comments around a small scan",
       vxtest::jpegClaimingSize(paddedWithComments(vxtest::makeJpeg(JpegForm::Baseline, 16, 16).bytes, size_t{2} << 20),
                               16384, 16384)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(vxtest::runWithinAddressSpace(kBudgetBytes, [&] {
      auto image = Image::decode(c.bytes);
      return !image && image.error().localizedDescription() ==
                           "The file claims a 16384 \u00d7 16384 picture but holds far too little data for it.";
    }));
  }
}

// Each scan of a progressive file walks every block of its components
// again: a file of more scans than the cap is refused as the first scan past
// it begins, whatever the rest would cost.
TEST(PictureBudget, AJpegOfMoreScansThanTheCapIsRefused) {
  const std::string manyScans = vxtest::makeJpeg(JpegForm::ManyScans, 32, 32).bytes;
  plat::LogCapture log;
  auto image = Image::decode(manyScans);
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().localizedDescription(),
            "The picture is stored in more than 100 scans; this program reads at most 100.");
  EXPECT_TRUE(log.contains("Image: picture data: The picture is stored in more than 100 scans"));
}

// A text chunk claiming 1.5 GB in a file of a few hundred bytes costs
// nothing: before the image data the file is cut short there, after it the
// picture is whole and the file after it is not, as libpng reads such files.
TEST(PictureBudget, AChunkClaimingMoreThanTheFileHoldsCostsNothing) {
  vxtest::PngFixture f;
  f.width = 16;
  f.height = 16;
  const std::string png = vxtest::makePng(f).bytes;
  const std::string claim = std::string("\x60\x00\x00\x00zTXtk", 9);
  const size_t imageData = png.find("IDAT") - 4, end = png.find("IEND") - 4;
  const struct {
    const char* name;
    std::string bytes;
    bool shown;
    const char* logged;
  } cases[] = {
      {"before the image data", png.substr(0, imageData) + claim + png.substr(imageData), false,
       "PNG: the file ends before the picture does"},
      {"after the image data", png.substr(0, end) + claim + png.substr(end), true,
       "the picture is whole but the file after it is not"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(vxtest::runWithinAddressSpace(kBudgetBytes, [&] {
      plat::LogCapture log;
      auto image = Image::decode(c.bytes);
      const bool outcome =
          c.shown ? bool(image) : !image && image.error().localizedDescription() == "The file ends before the picture does.";
      return outcome && log.contains(c.logged);
    }));
  }
}

TEST(PictureBudget, APictureLargerThanTheCapIsRefusedInWords) {
  const std::string png = vxtest::pngClaimingSize(vxtest::makePng(vxtest::PngFixture{}).bytes, 30000, 30000);
  const std::string jpeg = vxtest::jpegClaimingSize(vxtest::makeJpeg(JpegForm::Baseline, 16, 16).bytes, 30000, 30000);
  for (const std::string& bytes : {png, jpeg}) {
    auto image = Image::decode(bytes);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().localizedDescription(),
              "The picture is 30000 \u00d7 30000, larger than the 16384 \u00d7 16384 this program shows.");
  }
}

}  // namespace
