/*
 * Builds a Locale from a variable lookup, optional settings and the system's zone name. Each field
 * takes the first non-empty variable in a fixed order and is then replaced by its setting when
 * that is not empty. current binds the lookup to the process environment and the shared settings;
 * systemTimeZoneName gives the zone when TZ is unset.
 */
#include "platform/store/Locale.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "platform/store/Bundle.h"
#include "platform/store/Settings.h"

namespace plat {
namespace {

// An empty variable counts as unset, so LANGUAGE="" falls through to LC_ALL.
std::optional<std::string> firstSet(const Locale::Environment& env, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (auto v = env(name); v && !v->empty()) return v;
  return std::nullopt;
}

// "pt_BR.UTF-8@euro" → "BR"; two letters or three digits, else empty.
std::string countryOf(const std::string& posixLocale) {
  size_t us = posixLocale.find_first_of("_-");
  if (us == std::string::npos) return "";
  std::string region = posixLocale.substr(us + 1);
  // "sr_Latn.UTF-8" leaves "Latn", four letters, which gives no country; "en" has no separator and
  // gives none either.
  region = region.substr(0, region.find_first_of(".@:,"));
  bool letters = region.size() == 2 && std::isalpha(static_cast<unsigned char>(region[0])) &&
                 std::isalpha(static_cast<unsigned char>(region[1]));
  bool digits = region.size() == 3 && std::all_of(region.begin(), region.end(), [](char c) {
                  return std::isdigit(static_cast<unsigned char>(c));
                });
  if (!letters && !digits) return "";
  for (auto& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return region;
}

std::string overridden(const Settings* settings, const char* key, std::string fallback) {
  if (settings)
    if (auto v = settings->get(key); v && !v->empty()) return *v;
  return fallback;
}

}  // namespace

Locale Locale::from(const Environment& environment, const Settings* settings, const std::string& systemTimeZone) {
  Locale l;
  auto languages = firstSet(environment, {"VEXLO_LANGUAGES", "LANGUAGE", "LC_ALL", "LANG"});
  // Takes the first language Bundle derives from the list.
  l.language_ = overridden(settings, "LocaleLanguage", Bundle::languagesFromList(languages.value_or("")).front());
  // The country comes only from LC_ALL or LANG; LANGUAGE lists languages and is not asked.
  auto region = firstSet(environment, {"LC_ALL", "LANG"});
  l.country_ = overridden(settings, "LocaleCountry", countryOf(region.value_or("")));
  std::string zone = systemTimeZone;
  // firstSet skips empty values, so front() is safe; ":Europe/Paris" becomes "Europe/Paris".
  if (auto tz = firstSet(environment, {"TZ"})) zone = tz->front() == ':' ? tz->substr(1) : *tz;
  l.timeZone_ = overridden(settings, "LocaleTimeZone", zone.empty() ? "UTC" : zone);
  return l;
}

Locale Locale::current() {
  auto env = [](const std::string& name) -> std::optional<std::string> {
    if (const char* v = std::getenv(name.c_str())) return std::string(v);
    return std::nullopt;
  };
  return from(env, &Settings::shared(), systemTimeZoneName());
}

// The first line of /etc/timezone; else the /etc/localtime link target after "zoneinfo/", so
// "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris" (9 is that prefix's length).
std::string Locale::systemTimeZoneName() {
  std::ifstream file("/etc/timezone");
  std::string line;
  if (file && std::getline(file, line) && !line.empty()) return line;
  char target[PATH_MAX];
  // readlink does not end the text with a nul; the length it returns bounds the string.
  ssize_t n = readlink("/etc/localtime", target, sizeof target - 1);
  if (n > 0) {
    std::string path(target, static_cast<size_t>(n));
    if (size_t at = path.find("zoneinfo/"); at != std::string::npos) return path.substr(at + 9);
  }
  return "UTC";
}

}  // namespace plat
