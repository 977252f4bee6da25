/*
 * Tests UIImageGPU's named image decoding against a bundle rooted in a temporary folder. The store
 * helper encodes an image as PNG, blanks it with blankBundleImage and writes it atomically, so
 * reading it back exercises the restore path. The tests cover the round trip whatever the
 * extension, null for missing, short, mismatched or out-of-bundle names, output sizes from redraws
 * and resizes, and a check that the main bundle's filter images match their generator.
 */
#include <gtest/gtest.h>

#include "camera/UIImageGPU.h"
#include "filterimages/FilterImages.h"
#include "platform/gfx/BundleImageForm.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "support/TestEnvironment.h"

namespace {

using camera::UIImageGPU;

class UIImageGPUTest : public ::testing::Test {
 protected:
  // Writes `image` into the test bundle under `name` in the blanked form.
  void store(const std::string& name, const plat::Image& image) {
    // The fatal ASSERTs here only return from this helper; the test body carries on after them.
    auto stored = plat::blankBundleImage(image.encodePNG(), plat::BundleImageFormat::PNG);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(plat::writeFileAtomically(dir.file(name), *stored).ok());
  }
  // Red rises with x and green with y, with blue fixed at 77 and full alpha. For example, x 8 of
  // 16 gives red 8 * 255 / 16 = 127 after integer division, so shifted or swapped pixels show up
  // in samePixels.
  static std::shared_ptr<plat::Image> gradient(int width, int height) {
    auto image = plat::Image::create(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image->setPixel(x, y, {uint8_t(x * 255 / width), uint8_t(y * 255 / height), 77, 255});
    return image;
  }
  // Sizes must match first; then every pixel is compared exactly.
  static bool samePixels(const plat::Image& a, const plat::Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) return false;
    return true;
  }
  vxtest::TempDir dir;
  // The bundle and store() share the temporary folder, so a stored name is also a bundle resource
  // name.
  plat::Bundle bundle{dir.path()};
};

TEST_F(UIImageGPUTest, ABlankedPngDecodesToTheIntactImageWhateverItsExtension) {
  auto image = gradient(16, 12);
  store("filter_map_test.jpg", *image);
  // The content is PNG even though the name ends in .jpg; decodePngNamed has to go by the decoder
  // it is asked for, not the extension.
  auto decoded = UIImageGPU::decodePngNamed("filter_map_test.jpg", &bundle);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(samePixels(*decoded, *image));
}

TEST_F(UIImageGPUTest, MissingShortEscapingOrWrongFormatNamesGiveNull) {
  // A file of 27 zero bytes, which the test expects to be rejected as too short.
  ASSERT_TRUE(plat::writeFileAtomically(dir.file("short.jpg"), std::string(27, '\0')).ok());
  store("png.jpg", *gradient(4, 4));
  EXPECT_FALSE(UIImageGPU::decodePngNamed("absent.jpg", &bundle));
  EXPECT_FALSE(UIImageGPU::decodePngNamed("short.jpg", &bundle));
  // The file exists, but the name climbs out of the bundle folder.
  EXPECT_FALSE(UIImageGPU::decodePngNamed("../png.jpg", &bundle));
  EXPECT_FALSE(UIImageGPU::decodeJpgNamed("png.jpg", &bundle)) << "PNG data restored as JPEG does not decode";
  EXPECT_FALSE(UIImageGPU::gpuDecodePngNamed("absent.jpg", 0.5f, &bundle));
  EXPECT_FALSE(UIImageGPU::resizeImage(nullptr, 0.7f));
}

// A name reaches only the bundle's top folder: with real images one folder
// up and in a subfolder, names with a folder part still give null.
TEST_F(UIImageGPUTest, NamesWithAFolderPartGiveNullWhereverTheyPoint) {
  // The inner bundle sits one level below the temporary folder, so outside.jpg lies just above it
  // and below.jpg in a subfolder of it.
  ASSERT_TRUE(plat::makeDirectories(dir.file("bundle/sub")));
  const plat::Bundle inner{dir.file("bundle")};
  store("outside.jpg", *gradient(4, 4));
  store("bundle/sub/below.jpg", *gradient(4, 4));
  store("bundle/top.jpg", *gradient(4, 4));
  ASSERT_TRUE(plat::writeFileAtomically(dir.file("plain.png"), gradient(4, 4)->encodePNG()).ok());
  ASSERT_TRUE(UIImageGPU::decodePngNamed("top.jpg", &inner)) << "the bundle's own image decodes";
  // The third name leads back to the inner bundle's own top.jpg, and it is still refused because
  // it contains a folder part.
  for (const char* name : {"../outside.jpg", "sub/below.jpg", "../bundle/top.jpg"}) {
    EXPECT_FALSE(UIImageGPU::decodePngNamed(name, &inner)) << name;
    EXPECT_FALSE(UIImageGPU::gpuDecodePngNamed(name, 0.5f, &inner)) << name;
  }
  // plain.png is an ordinary PNG written without blanking, one folder above the inner bundle.
  EXPECT_FALSE(UIImageGPU::pixImageNamed("../plain.png", 2.0, &inner));
}

TEST_F(UIImageGPUTest, RedrawSizes) {
  store("big.jpg", *gradient(40, 20));
  store("thin.jpg", *gradient(8, 300));
  struct Case {
    const char* name;
    float scale;
    int width, height;
  } cases[] = {{"big.jpg", 1.0f, 40, 20}, {"big.jpg", 0.5f, 20, 10}, {"thin.jpg", 0.5f, 8, 300}};
  for (const Case& c : cases) {
    auto image = UIImageGPU::gpuDecodePngNamed(c.name, c.scale, &bundle);
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->width(), c.width) << c.name << " " << c.scale;
    EXPECT_EQ(image->height(), c.height) << c.name << " " << c.scale;
  }
  // Scale 1 is the decoded image, not a redraw.
  EXPECT_TRUE(samePixels(*UIImageGPU::gpuDecodePngNamed("big.jpg", 1.0f, &bundle), *gradient(40, 20)));
  // HalfSize::Yes gives the same 20-pixel width as scale 0.5 does for the 40-wide image.
  auto half = UIImageGPU::gpuDecodePngNamed("big.jpg", camera::HalfSize::Yes, &bundle);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width(), 20);
  // 100 x 50 at 0.7 gives 70 x 35, and the result reports scale 1.
  auto resized = UIImageGPU::resizeImage(gradient(100, 50), 0.7f);
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->width(), 70);
  EXPECT_EQ(resized->height(), 35);
  EXPECT_EQ(resized->scale(), 1.0);
}

// Reads each generated filter image's file from the main bundle, restores it from its blanked form
// and compares the bytes with the generator's PNG. It also decodes the image by name, and lookup
// images must come out 512 wide.
TEST(FilterBundleImagesTest, TheBundleHoldsTheGeneratorsImagesInTheirBlankedForm) {
  const plat::Bundle& bundle = plat::Bundle::main();
  for (const auto& image : filterimages::filterImages()) {
    auto stored = plat::readFile(bundle.pathForResource(image.fileName));
    ASSERT_TRUE(stored) << image.fileName << " is in the bundle";
    EXPECT_EQ(plat::restoreBundleImage(*stored, plat::BundleImageFormat::PNG), image.png())
        << image.fileName << " matches the generator";
    auto decoded = UIImageGPU::decodePngNamed(image.fileName);
    ASSERT_TRUE(decoded) << image.fileName;
    if (image.fileName.find("lookup") != std::string::npos) {
      EXPECT_EQ(decoded->width(), 512);
    }
  }
}

}  // namespace
