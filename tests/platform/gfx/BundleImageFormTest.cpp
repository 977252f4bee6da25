/*
 * Tests blankBundleImage and restoreBundleImage: blanking zeroes a format's marker bytes, so the
 * stored data no longer decodes as an image, and restoring writes them back to give the original
 * bytes exactly. For PNG the test checks the first 16 and last 12 bytes; for JPEG the first 2.
 * Restore refuses data too short to hold the regions it rewrites, and keeps the length of what it
 * accepts.
 */
#include <gtest/gtest.h>

#include "platform/gfx/BundleImageForm.h"
#include "platform/gfx/Image.h"

namespace {

using plat::BundleImageFormat;

// A 5 by 3 image with one coloured pixel gives a small PNG with real content between its header
// and its end.
std::string samplePng() {
  auto image = plat::Image::create(5, 3);
  image->setPixel(1, 2, {200, 10, 30, 255});
  return image->encodePNG();
}

TEST(BundleImageFormTest, ABlankedPngRestoresToTheSameImage) {
  const std::string intact = samplePng();
  auto stored = plat::blankBundleImage(intact, BundleImageFormat::PNG);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->substr(0, 16), std::string(16, '\0'));
  EXPECT_EQ(stored->substr(stored->size() - 12), std::string(12, '\0'));
  // Once its markers are zeroed, the stored form fails to decode as an image.
  EXPECT_FALSE(plat::Image::decode(*stored)) << "the stored form is not a PNG on its own";
  auto restored = plat::restoreBundleImage(*stored, BundleImageFormat::PNG);
  ASSERT_TRUE(restored);
  EXPECT_EQ(*restored, intact);
}

TEST(BundleImageFormTest, AJpegRestoresItsMarkers) {
  const std::string intact = plat::Image::create(8, 8)->encodeJPEG(0.9);
  auto stored = plat::blankBundleImage(intact, BundleImageFormat::JPEG);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->substr(0, 2), std::string(2, '\0'));
  EXPECT_EQ(plat::restoreBundleImage(*stored, BundleImageFormat::JPEG), intact);
}

TEST(BundleImageFormTest, DataTooShortForBothRegionsIsRefused) {
  struct Case {
    size_t length;
    BundleImageFormat format;
    bool restored;
  } cases[] = {{27, BundleImageFormat::PNG, false}, {28, BundleImageFormat::PNG, true},
               {3, BundleImageFormat::JPEG, false}, {4, BundleImageFormat::JPEG, true},
               {0, BundleImageFormat::PNG, false}};
  for (const Case& c : cases) {
    auto restored = plat::restoreBundleImage(std::string(c.length, 'x'), c.format);
    EXPECT_EQ(restored.has_value(), c.restored) << c.length;
    if (restored) {
      // Accepted data keeps its length; restoring rewrites bytes in place and never adds or drops
      // any.
      EXPECT_EQ(restored->size(), c.length);
    }
  }
}

}  // namespace
