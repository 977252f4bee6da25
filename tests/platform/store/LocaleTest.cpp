/*
 * Checks how Locale::from derives language, country, identifier and time zone name from
 * environment variables, an optional Settings object and a fallback zone name. The environment is
 * passed in as a lookup function, so each case runs without touching the real process environment.
 * Settings values, when present, take priority over the environment.
 */
#include "platform/store/Locale.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/store/Settings.h"
#include "support/TestEnvironment.h"

namespace {

// Captures the map by value, so the lookup stays valid after the caller's temporary map is gone; a
// name missing from the map answers nullopt, which is different from a set but empty value.
plat::Locale::Environment envOf(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(Locale, FactsFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string language, country, identifier, zone;
  };
  // Each row is the environment, then the expected language, country, identifier and zone. For
  // example, LANG "pt_BR.UTF-8" with TZ ":America/Sao_Paulo" gives pt, BR, pt_BR, and the zone
  // without its leading colon. LC_ALL wins over LANG, and "@euro" is dropped. An unknown region
  // such as "xyz" leaves the country empty.
  const Case cases[] = {
      {{}, "en", "", "en", "Etc/System"},
      {{{"LANG", "pt_BR.UTF-8"}, {"TZ", ":America/Sao_Paulo"}}, "pt", "BR", "pt_BR", "America/Sao_Paulo"},
      {{{"LANG", "C.UTF-8"}}, "en", "", "en", "Etc/System"},
      {{{"LC_ALL", "de_AT@euro"}, {"LANG", "fr_FR"}}, "de", "AT", "de_AT", "Etc/System"},
      {{{"LANGUAGE", "ja:en"}, {"LANG", "ja_JP.UTF-8"}, {"TZ", "Asia/Tokyo"}}, "ja", "JP", "ja_JP", "Asia/Tokyo"},
      {{{"LANG", "zh_TW.UTF-8"}}, "zh-Hant", "TW", "zh-Hant_TW", "Etc/System"},
      {{{"LANG", "es_419.UTF-8"}}, "es", "419", "es_419", "Etc/System"},
      {{{"LANG", "en_xyz"}}, "en", "", "en", "Etc/System"},
  };
  for (const auto& c : cases) {
    // Null settings means only the environment counts; the third argument is the zone used when TZ
    // is unset.
    auto l = plat::Locale::from(envOf(c.env), nullptr, "Etc/System");
    EXPECT_EQ(l.language(), c.language);
    EXPECT_EQ(l.countryCode(), c.country);
    EXPECT_EQ(l.identifier(), c.identifier);
    EXPECT_EQ(l.timeZoneName(), c.zone);
  }
  // An empty fallback zone name comes out as "UTC".
  EXPECT_EQ(plat::Locale::from(envOf({}), nullptr, "").timeZoneName(), "UTC");
}

TEST(Locale, SettingsOverrideTheEnvironment) {
  vxtest::TempDir dir;
  std::string file = dir.file("settings");
  {
    std::ofstream out(file);
    // Three keys in the settings file override language, country and time zone together.
    out << "\"LocaleLanguage\" = \"fr\";\n\"LocaleCountry\" = \"CA\";\n\"LocaleTimeZone\" = \"America/Toronto\";\n";
  }
  plat::Settings settings("", file, false);
  auto l = plat::Locale::from(envOf({{"LANG", "en_US.UTF-8"}, {"TZ", "UTC"}}), &settings, "UTC");
  EXPECT_EQ(l.identifier(), "fr_CA");
  EXPECT_EQ(l.timeZoneName(), "America/Toronto");
  // Empty settings do not override.
  plat::Settings empty("", dir.file("none"), false);
  // A settings file that does not exist supplies nothing, so LANG still decides the identifier.
  EXPECT_EQ(plat::Locale::from(envOf({{"LANG", "en_US.UTF-8"}}), &empty, "UTC").identifier(), "en_US");
}

}  // namespace
