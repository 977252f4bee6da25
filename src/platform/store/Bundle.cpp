/*
 * Locates and reads the application's resource folder. main builds the shared Bundle lazily from
 * findResources under gMainMutex, and setMain swaps in another one. Each Bundle reads its info
 * file once, on first request, and caches each strings table by its file path. Both caches sit
 * behind the instance's mutex, which localizedString holds for the whole language walk so that
 * tableFor can fill tables_. Language names from the environment are cut down to the bare language
 * code, with Chinese mapped to a script variant.
 */
#include "platform/store/Bundle.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/PropertyList.h"

namespace plat {

namespace {
std::mutex gMainMutex;
std::shared_ptr<Bundle> gMain;

std::string exeDir() {
  char buf[PATH_MAX];
  // readlink does not end the text with NUL, hence one byte less than the buffer and the explicit
  // length below.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  // "/usr/bin/vexlo" gives "/usr/bin".
  return p.substr(0, p.find_last_of('/'));
}
}  // namespace

Bundle::Bundle(std::string resourcePath) : path_(std::move(resourcePath)) {}

std::string Bundle::findResources() {
  if (const char* v = std::getenv("VEXLO_RESOURCES"); v && *v) return v;
  std::string dir = exeDir();
  // Installed: PREFIX/bin/vexlo with its bundle in PREFIX/share/vexlo/resources.
  if (const std::string installed = dir.substr(0, dir.find_last_of('/')) + "/share/vexlo/resources";
      fileExists(installed + "/Info.plist"))
    return installed;
  // From "/a/b/c/d/bin" this tries "resources" in bin, d, c and b, in that order; it stops early
  // at a folder directly under "/".
  for (int up = 0; up <= 3; ++up) {
    if (fileExists(dir + "/resources/Info.plist")) return dir + "/resources";
    auto slash = dir.find_last_of('/');
    if (slash == std::string::npos || slash == 0) break;
    dir = dir.substr(0, slash);
  }
#ifdef VX_SOURCE_DIR
  return std::string(VX_SOURCE_DIR) + "/resources";
#else
  return "resources";
#endif
}

Bundle& Bundle::main() {
  std::lock_guard<std::mutex> lock(gMainMutex);
  // Built on the first call unless setMain has already put a bundle in place.
  if (!gMain) gMain = std::make_shared<Bundle>(findResources());
  return *gMain;
}

std::shared_ptr<Bundle> Bundle::setMain(std::shared_ptr<Bundle> b) {
  std::lock_guard<std::mutex> lock(gMainMutex);
  // The swap hands the previous bundle back to the caller; passing null makes the next main()
  // search again.
  std::swap(gMain, b);
  return b;
}

std::vector<std::string> Bundle::preferredLanguages() {
  // The first variable that is set and non-empty decides, and the ones after it are not read.
  for (const char* name : {"VEXLO_LANGUAGES", "LANGUAGE", "LC_ALL", "LANG"}) {
    if (const char* v = std::getenv(name); v && *v) return languagesFromList(v);
  }
  return languagesFromList("");
}

std::vector<std::string> Bundle::languagesFromList(const std::string& raw) {
  std::vector<std::string> out;
  size_t start = 0;
  // "<=" lets an empty item after a trailing separator be reached and skipped. For
  // "ja_JP.UTF-8:en", "ja_JP.UTF-8" becomes "ja-JP", then "ja", and the result is ["ja", "en"].
  while (start <= raw.size()) {
    size_t end = raw.find_first_of(",:", start);
    std::string item = raw.substr(start, end == std::string::npos ? std::string::npos : end - start);
    item = item.substr(0, item.find('.'));  // drop ".UTF-8"
    item = item.substr(0, item.find('@'));
    for (auto& c : item)
      if (c == '_') c = '-';
    std::string lang = item.substr(0, item.find('-'));
    if (lang == "zh") {
      // A hint of Taiwan, Hong Kong, Macau or "Hant" anywhere in the item picks "zh-Hant", so
      // "zh_TW" gives "zh-Hant"; every other Chinese item gives "zh-Hans".
      bool traditional = item.find("TW") != std::string::npos || item.find("HK") != std::string::npos ||
                         item.find("Hant") != std::string::npos || item.find("MO") != std::string::npos;
      item = traditional ? "zh-Hant" : "zh-Hans";
    } else if (lang == "C" || lang == "POSIX") {
      item = "en";
    } else if (!item.empty()) {
      item = lang;
    }
    if (!item.empty()) out.push_back(item);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // An empty or wholly unusable list still yields ["en"].
  if (out.empty()) out.push_back("en");
  return out;
}

std::string Bundle::pathForResource(const std::string& name, const std::string& ext,
                                    const std::string& subdirectory) const {
  std::string file = ext.empty() ? name : name + "." + ext;
  std::string p = path_ + "/" + (subdirectory.empty() ? "" : subdirectory + "/") + file;
  return fileExists(p) ? p : "";
}

const Dictionary& Bundle::infoDictionary() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!infoLoaded_) {
    // Set before reading, so a missing or bad info file is logged once and later calls return the
    // empty dictionary.
    infoLoaded_ = true;
    auto v = readPropertyListFile(path_ + "/Info.plist");
    if (v && v->isDictionary()) info_ = v->asDictionary();
    else Log::write("Bundle: cannot read the info file: " + (v ? std::string("root is not a dictionary") : v.error().localizedDescription()));
  }
  return info_;
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const {
  const auto& info = infoDictionary();
  auto it = info.find(key);
  return it == info.end() ? Value() : it->second;
}

// Caller holds the lock.
const StringsTable& Bundle::tableFor(const std::string& lang, const std::string& table) const {
  std::string file = path_ + "/" + lang + ".lproj/" + table + ".strings";
  auto it = tables_.find(file);
  if (it != tables_.end()) return it->second;
  auto t = loadStrings(file);
  if (!t) Log::write("Bundle: " + file + ": " + t.error().localizedDescription());
  // A table that is missing or unreadable is cached as empty too, so each file is tried and logged
  // at most once.
  return tables_.emplace(file, t.value_or(StringsTable{})).first->second;
}

std::string Bundle::localizedString(const std::string& key, const std::string& value, const std::string& table) const {
  std::string name = table.empty() ? "Localizable" : table;
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> langs = preferredLanguages();
  // English is appended even when it is already listed; a duplicate only repeats a cached lookup.
  langs.push_back("en");
  for (const auto& lang : langs) {
    const auto& t = tableFor(lang, name);
    if (auto it = t.find(key); it != t.end()) return it->second;
  }
  return value.empty() ? key : value;
}

}  // namespace plat
