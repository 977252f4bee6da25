// The decode budget every picture is held to before its pixels are
// allocated: the sides, the coded data a size needs, a JPEG's scans. Files
// built to cost far more than they carry are refused within a few hundred
// megabytes of address space, and each refusal says what is wrong in words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A chunk claiming far more than a file of a few hundred bytes holds costs
// nothing: before the image data the file is cut short there, after it the
// picture is whole and the file after it is not, as libpng reads such files.
// A claim of 1.5 GB is past libpng's own cap on a chunk's size (handed the
// chunk, libpng would warn of it); one just under that cap, in a text chunk
// libpng allocates and clears whole, would cost megabytes it does not have
// here.
TEST(PictureBudget, AChunkClaimingMoreThanTheFileHoldsCostsNothing) {
  vxtest::PngFixture f;
  f.width = 16;
  f.height = 16;
  const std::string png = vxtest::makePng(f).bytes;
  const std::string huge = std::string("\x60\x00\x00\x00zTXtk", 9);
  const std::string underTheCap = std::string("\x00\x7a\x11\x00tEXtk", 9);  // 7,999,744 bytes
  const size_t imageData = png.find("IDAT") - 4, end = png.find("IEND") - 4;
  const auto before = [&](const std::string& claim) { return png.substr(0, imageData) + claim + png.substr(imageData); };
  const auto after = [&](const std::string& claim) { return png.substr(0, end) + claim + png.substr(end); };
  const char* cutShort = "PNG: the file ends before the picture does";
  const char* endCut = "PNG: the picture is whole but the file after it is not";
  constexpr size_t kFewMegabytes = size_t{4} << 20;
  const struct {
    const char* name;
    std::string bytes;
    bool shown;
    const char* logged;
    size_t budget;
  } cases[] = {
      {"1.5 GB before the image data", before(huge), false, cutShort, kBudgetBytes},
      {"1.5 GB after the image data", after(huge), true, endCut, kBudgetBytes},
      {"just under libpng's cap, before the image data", before(underTheCap), false, cutShort, kFewMegabytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(vxtest::runWithinAddressSpace(c.budget, [&] {
      plat::LogCapture log;
      auto image = Image::decode(c.bytes);
      const bool outcome =
          c.shown ? bool(image) : !image && image.error().localizedDescription() == "The file ends before the picture does.";
      // libpng's one line in the log; a warning of its own would be another.
      std::vector<std::string> libpngLines;
      for (const std::string& line : log.lines())
        if (line.find("PNG: ") != std::string::npos) libpngLines.push_back(line);
      return outcome && libpngLines.size() == 1 && libpngLines[0].find(c.logged) != std::string::npos;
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
