/*
 * Checks how PhoneWindowSize picks the window's first size from the phone's pixel size, the
 * screen's work area and an optional remembered size, and how the remembered size is stored in
 * UserDefaults as "WxH" text and read back.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/store/UserDefaults.h"
#include "platform/ui/PhoneWindowSize.h"
#include "support/TestEnvironment.h"

using namespace plat;

namespace {

const Size kPhonePixels{640, 1136};

// Computed sizes keep the 640:1136 shape, with width at most the phone's 640 pixels and at least
// 160 x 284. For 1920 x 1080, 520 wide gives 520 * 1136 / 640 = 923 high. A remembered size keeps
// its own shape and is only bounded by the work area and the minimum.
TEST(PhoneWindowSize, FirstSizeIsTheLargestPhoneShapeThatFitsOrTheRememberedOne) {
  const struct {
    const char* name;
    Size workArea;
    std::optional<Size> remembered;
    Size expected;
  } cases[] = {
      {"1280 x 1024", {1280, 1024}, std::nullopt, {480, 852}},
      {"full HD: the height decides", {1920, 1080}, std::nullopt, {520, 923}},
      {"a large screen: never beyond the phone's pixels", {3840, 2160}, std::nullopt, {640, 1136}},
      {"a small screen: smaller than the phone's points", {800, 600}, std::nullopt, {280, 497}},
      {"a tiny screen: a quarter of the phone at least", {300, 300}, std::nullopt, {160, 284}},
      {"the chosen size", {1280, 1024}, Size{500, 700}, {500, 700}},
      {"a chosen size larger than this screen", {1280, 1024}, Size{3000, 3000}, {1280, 1024}},
      {"a chosen size below the least", {1280, 1024}, Size{10, 10}, {160, 284}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PhoneWindowSize::firstSize(kPhonePixels, c.workArea, c.remembered), c.expected) << c.name;
}

TEST(PhoneWindowSize, TheChosenSizeIsReadBackAndNonsenseIsIgnored) {
  // The first read expects nothing stored, which relies on this environment starting with empty
  // defaults.
  vxtest::TestEnvironment env;
  UserDefaults& defaults = UserDefaults::standard();
  EXPECT_FALSE(PhoneWindowSize::remembered(defaults));
  // 500.4 is read back as 500, so fractions are dropped on the way.
  PhoneWindowSize::remember(defaults, {500.4, 700});
  EXPECT_EQ(PhoneWindowSize::remembered(defaults), (Size{500, 700}));
  // Writing the text directly under the key shows the stored format the reader parses.
  defaults.setObject(Value(std::string("32767x1")), PhoneWindowSize::kDefaultsKey);
  EXPECT_EQ(PhoneWindowSize::remembered(defaults), (Size{32767, 1})) << "the largest side X11 makes";
  // Rejected: a missing side, any sign, zeros, letters, values past 32-bit range, a side of 40000
  // (32767 passed above), spaces and suffixes.
  for (const char* bad : {"500", "x700", "-5x700", "0x0", "wide", "4294967796x700", "500x99999999999999999999",
                          "500x40000", "+500x700", "500x700px", "500 x 700", "500x"}) {
    defaults.setObject(Value(std::string(bad)), PhoneWindowSize::kDefaultsKey);
    EXPECT_FALSE(PhoneWindowSize::remembered(defaults)) << bad;
  }
}

}  // namespace
