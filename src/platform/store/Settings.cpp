/*
 * Builds one key-to-string table from two ".strings" files, the second overriding the first key by
 * key. Each query checks the environment first, looked up again on every call. After construction
 * the table is only read, so the getters take no lock; only the shared pointer is guarded.
 */
#include "platform/store/Settings.h"

#include <cctype>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"

namespace plat {

namespace {
std::mutex gSettingsMutex;
std::shared_ptr<Settings> gSharedSettings;

void merge(StringsTable& into, const std::string& file) {
  // loadStrings gives an empty table for a missing file, so only a malformed or unreadable file is
  // logged and skipped.
  auto t = loadStrings(file);
  if (!t) {
    // Only the file and the syntax error; a settings file holds secrets.
    Log::write("Settings: ignoring " + file + ": " + t.error().localizedDescription());
    return;
  }
  for (auto& [k, v] : *t) into[k] = v;
}
}  // namespace

Settings::Settings(std::string defaultsFile, std::string overrideFile, bool useEnvironment)
    : useEnvironment_(useEnvironment) {
  merge(values_, defaultsFile);
  merge(values_, overrideFile);
}

Settings& Settings::shared() {
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  if (!gSharedSettings)
    gSharedSettings = std::make_shared<Settings>(Bundle::main().resourcePath() + "/Settings.strings",
                                         Paths::shared().settingsFile());
  return *gSharedSettings;
}

std::shared_ptr<Settings> Settings::setShared(std::shared_ptr<Settings> s) {
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  std::swap(gSharedSettings, s);
  return s;
}

std::string Settings::environmentName(const std::string& key) {
  std::string name = "VEXLO_SETTING_";
  // For example, "api.key" gives VEXLO_SETTING_api_key. Case is kept.
  for (char c : key) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

std::optional<std::string> Settings::get(const std::string& key) const {
  // A variable set to the empty string still wins over both files.
  if (useEnvironment_)
    if (const char* v = std::getenv(environmentName(key).c_str())) return std::string(v);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string Settings::value(const std::string& key, const std::string& fallback) const {
  return get(key).value_or(fallback);
}

double Settings::doubleValue(const std::string& key, double fallback) const {
  auto v = get(key);
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  double d = std::strtod(v->c_str(), &end);
  // Any trailing text makes the whole value fall back: "2.5" gives 2.5, but "2.5s" gives fallback.
  return *end ? fallback : d;
}

bool Settings::boolValue(const std::string& key, bool fallback) const {
  auto v = get(key);
  if (!v || v->empty()) return fallback;
  // Only the first character counts: "yes", "True" and "1" give true. Any other non-empty value,
  // such as "no" or "0", gives false, not the fallback.
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>((*v)[0])));
  return c == '1' || c == 'y' || c == 't';
}

}  // namespace plat
