/*
 * Tests the store's text readers: the strings-table parser, Bundle lookups of Info.plist keys and
 * per-language strings tables, and Settings layering. The fixture's write helper puts files into a
 * temporary folder, and a Bundle or Settings is then pointed at that folder. The VEXLO_LANGUAGES
 * variable steers which language is chosen, and the settings tests set one variable. Each test
 * unsets what it set, so later tests in the same process start clean.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/Settings.h"
#include "platform/store/StringsTable.h"
#include "support/TestEnvironment.h"

namespace {

TEST(StringsTable, ParsesTheFormatAndRejectsBrokenText) {
  // The input mixes block and line comments, quoted and bare keys and values, and backslash
  // escapes, so one parse exercises every token form the parser accepts.
  auto t = plat::parseStrings(
      "/* header */\n\"Rate %@\" = \"Rate %@ now\";\n// line\nkey_2 = value.2;\n"
      "\"esc\" = \"a\\\"b\\\\c\\nd\\U00e9\\Ud83d\\Ude00\";\n");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->at("Rate %@"), "Rate %@ now");
  EXPECT_EQ(t->at("key_2"), "value.2");
  // The \U escapes are expected to come out as UTF-8 bytes, with the last two escapes merged into
  // a single four-byte sequence.
  EXPECT_EQ(t->at("esc"), "a\"b\\c\nd\xC3\xA9\xF0\x9F\x98\x80");
  // Each bad text breaks one rule: a missing semicolon, a missing equals sign, an unclosed quote,
  // an unclosed comment, or a missing key; every error message must mention a line.
  for (const char* bad : {"\"a\" = \"b\"", "\"a\" \"b\";", "\"a\" = \"b;", "/* open", "= \"x\";"}) {
    auto t = plat::parseStrings(bad);
    ASSERT_FALSE(t) << bad;
    EXPECT_NE(t.error().localizedDescription().find("line"), std::string::npos);
  }
}

struct BundleFixture : ::testing::Test {
  vxtest::TempDir dir;
  // Parent folders are taken from everything before the last '/', so rel must use forward slashes.
  void write(const std::string& rel, const std::string& text) {
    std::string path = dir.file(rel);
    ASSERT_TRUE(plat::makeDirectories(path.substr(0, path.find_last_of('/'))));
    std::ofstream(path) << text;
  }
};

TEST_F(BundleFixture, InfoKeysAndLocalisedTextWithFallbacks) {
  write("Info.plist",
        "<plist><dict><key>CFBundleShortVersionString</key><string>2.1</string>"
        "<key>Pack</key><array><string>pack1</string></array></dict></plist>");
  write("en.lproj/Localizable.strings", "\"Save\" = \"Save\"; \"Only\" = \"English only\";");
  write("ja.lproj/Localizable.strings", "\"Save\" = \"\xE4\xBF\x9D\xE5\xAD\x98\";");
  write("en.lproj/RatePromptLocalizable.strings", "\"Rate %@\" = \"Rate %@!\";");
  plat::Bundle b(dir.path());
  EXPECT_EQ(b.objectForInfoDictionaryKey("CFBundleShortVersionString").asString(), "2.1");
  EXPECT_EQ(b.objectForInfoDictionaryKey("Pack").asArray().size(), 1u);
  EXPECT_TRUE(b.objectForInfoDictionaryKey("Missing").isNull());

  // The region is dropped, so "ja-JP" yields "ja"; "Only" exists only in the English table and
  // falls back to it.
  setenv("VEXLO_LANGUAGES", "ja-JP,en", 1);
  EXPECT_EQ(plat::Bundle::preferredLanguages().front(), "ja");
  EXPECT_EQ(b.localizedString("Save"), "\xE4\xBF\x9D\xE5\xAD\x98");
  EXPECT_EQ(b.localizedString("Only"), "English only");
  // The third argument picks the RatePromptLocalizable table instead of the default Localizable
  // one.
  EXPECT_EQ(b.localizedString("Rate %@", "", "RatePromptLocalizable"), "Rate %@!");
  // An unknown key comes back as itself, or as the second argument when that is given.
  EXPECT_EQ(b.localizedString("Unknown"), "Unknown");
  EXPECT_EQ(b.localizedString("Unknown", "fallback"), "fallback");
  // Underscore locale forms, even with an encoding suffix, map to script forms: zh_TW gives
  // zh-Hant and zh_CN gives zh-Hans.
  setenv("VEXLO_LANGUAGES", "zh_TW.UTF-8", 1);
  EXPECT_EQ(plat::Bundle::preferredLanguages().front(), "zh-Hant");
  setenv("VEXLO_LANGUAGES", "zh_CN", 1);
  EXPECT_EQ(plat::Bundle::preferredLanguages().front(), "zh-Hans");
  unsetenv("VEXLO_LANGUAGES");
  EXPECT_EQ(b.pathForResource("Info", "plist"), dir.file("Info.plist"));
  EXPECT_EQ(b.pathForResource("absent", "png"), "");
}

TEST_F(BundleFixture, TheProjectBundleIsFoundAndReadable) {
  plat::Bundle b(plat::Bundle::findResources());
  EXPECT_FALSE(b.objectForInfoDictionaryKey("CFBundleShortVersionString").asString().empty());
  EXPECT_TRUE(b.objectForInfoDictionaryKey("Pack").isArray());
}

TEST_F(BundleFixture, SettingsOverrideInOrderDefaultsFileEnvironment) {
  // Precedence from lowest to highest is defaults file, settings file, environment: "a" keeps its
  // default, "b" comes from the file and "c" from the variable.
  write("Settings.strings", "a = default_a; b = default_b; c = default_c; n = 2.5;");
  write("settings", "b = file_b; c = file_c;");
  setenv(plat::Settings::environmentName("c").c_str(), "env_c", 1);
  plat::Settings s(dir.file("Settings.strings"), dir.file("settings"));
  EXPECT_EQ(s.value("a"), "default_a");
  EXPECT_EQ(s.value("b"), "file_b");
  EXPECT_EQ(s.value("c"), "env_c");
  EXPECT_DOUBLE_EQ(s.doubleValue("n"), 2.5);
  EXPECT_FALSE(s.get("absent"));
  // The variable name gets the VEXLO_SETTING_ prefix, and '.' becomes '_'.
  EXPECT_EQ(plat::Settings::environmentName("Pose.Password"), "VEXLO_SETTING_Pose_Password");
  unsetenv(plat::Settings::environmentName("c").c_str());
}

}  // namespace
