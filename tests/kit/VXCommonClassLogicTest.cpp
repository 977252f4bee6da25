/*
 * Tests static helpers of kit::VXCommonClass: the per-language font, size and border tables, the
 * slow-model check on device model strings, a lower-case hex MD5 of raw bytes, the user language
 * read from AppleLanguages, and image resizing. The table and hash tests need no fixture, while
 * the last two run in the vxtest::VexloTest fixture.
 */
#include <gtest/gtest.h>

#include "kit/VXCommonClass.h"
#include "platform/gfx/Image.h"
#include "platform/store/UserDefaults.h"
#include "support/TestEnvironment.h"

using kit::VXCommonClass;

// Only the exact codes listed get their own row; region-qualified codes such as "ja-JP" or
// "zh-HK", and the empty string, fall back to the default row.
TEST(VXCommonClassTables, LanguagesChooseFontSizeAndBorder) {
  struct Case {
    const char* language;
    const char* font;
    double sizeFactor, borderFactor;
  } cases[] = {
      {"en", "DoctorSoosBold", 1.0, 1.0},     {"ja", "MarkerFelt-Thin", 0.85, 0.6},
      {"zh-Hans", "MarkerFelt-Thin", 0.85, 0.6}, {"zh-Hant", "MarkerFelt-Thin", 0.85, 0.6},
      {"ru", "MarkerFelt-Thin", 0.85, 0.9},   {"zh-HK", "DoctorSoosBold", 1.0, 1.0},
      {"ja-JP", "DoctorSoosBold", 1.0, 1.0},  {"", "DoctorSoosBold", 1.0, 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VXCommonClass::fontNameForLanguage(c.language), c.font) << c.language;
    EXPECT_EQ(VXCommonClass::fontFactorForLanguage(c.language), c.sizeFactor) << c.language;
    EXPECT_EQ(VXCommonClass::borderFactorForLanguage(c.language), c.borderFactor) << c.language;
  }
}

// Each family has a cut-off: 3 for "iPhone", 4 for "iPod" and 1 for "iPad". "iPhone10,1" is not
// slow, which shows that the full major number is parsed and not just its first digit; a missing
// or unparsable number, or an unknown prefix, counts as not slow.
TEST(VXCommonClassTables, SlowModelsReadTheWholeVersionNumber) {
  struct Case {
    const char* model;
    bool slow;
  } cases[] = {
      {"iPhone3,1", true},  {"iPhone4,1", false}, {"iPhone1,2", true},   {"iPhone10,1", false},
      {"iPhone12,8", false}, {"iPod4,1", true},    {"iPod5,1", false},    {"iPod10,1", false},
      {"iPad1,1", true},    {"iPad2,1", false},   {"iPad11,3", false},   {"iPhone", false},
      {"iPod", false},      {"iPhoneX", false},   {"", false},           {"x86_64", false},
      {"aarch64", false},   {"iPhone99999999999999999999999,1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(VXCommonClass::isSlowModel(c.model), c.slow) << c.model;
}

// The input bytes are hashed exactly as given, with no change to their encoding.
TEST(VXCommonClassTables, Md5IsLowerCaseHexOfUtf8Bytes) {
  EXPECT_EQ(VXCommonClass::md5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(VXCommonClass::md5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(VXCommonClass::md5Hash("\xC3\xA9"), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
}

class VXCommonClassTest : public vxtest::VexloTest {};

// "ru" has a border factor of 0.9, so a thickness of 2.0 becomes 1.8; after the switch to "ja",
// 1.0 still gives 0.9 because the first language read is kept.
TEST_F(VXCommonClassTest, LanguageComesFromAppleLanguagesAndBorderIsScaled) {
  plat::UserDefaults::standard().setObject(plat::Value(plat::Array{plat::Value("ru"), plat::Value("en")}),
                                           "AppleLanguages");
  EXPECT_EQ(VXCommonClass::userLanguage(), "ru");
  EXPECT_DOUBLE_EQ(VXCommonClass::getBorderThickness(2.0), 1.8);
  // Cached for the life of the process: a later change shows at the next launch.
  plat::UserDefaults::standard().setObject(plat::Value(plat::Array{plat::Value("ja")}), "AppleLanguages");
  EXPECT_DOUBLE_EQ(VXCommonClass::getBorderThickness(1.0), 0.9);
}

// A 4 × 4 pixel source at scale 2 is 2 × 2 points; resizing to 10 × 6 points gives 20 × 12 pixels
// at the same scale, and the top-half colour stays at the top.
TEST_F(VXCommonClassTest, ResizeKeepsThePictureUprightAtTheSourceScale) {
  auto source = plat::Image::create(4, 4, 2.0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source->setPixel(x, y, y < 2 ? plat::RGBA8{255, 0, 0, 255} : plat::RGBA8{0, 0, 255, 255});
  auto resized = VXCommonClass::resizeImage(*source, 10, 6);
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->width(), 20);
  EXPECT_EQ(resized->height(), 12);
  EXPECT_EQ(resized->scale(), 2.0);
  EXPECT_EQ(resized->pixelAt(10, 1), (plat::RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(resized->pixelAt(10, 10), (plat::RGBA8{0, 0, 255, 255}));
}
