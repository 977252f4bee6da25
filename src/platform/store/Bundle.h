#pragma once
// The application bundle: the `resources/` folder with its info file
// ("Info.plist"), artwork, sounds, fonts, built-in packs and localisation
// tables ("<lang>.lproj/<table>.strings", English as fallback).

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/store/StringsTable.h"

namespace plat {

class Bundle {
 public:
  explicit Bundle(std::string resourcePath);

  // `$VEXLO_RESOURCES`, else the installed bundle ("../share/vexlo/resources"
  // from the program's folder), else a "resources" folder beside the program
  // or up to three levels above it, else the source tree's.
  static std::string findResources();
  static Bundle& main();
  static std::shared_ptr<Bundle> setMain(std::shared_ptr<Bundle> b);

  // The user's languages, most preferred first ("en", "ja", "zh-Hans", ...),
  // from `$VEXLO_LANGUAGES` (comma-separated) or LANGUAGE, LC_ALL, LANG.
  static std::vector<std::string> preferredLanguages();
  // The same from one such list ("ja_JP.UTF-8:en", "en,fr"); never empty.
  static std::vector<std::string> languagesFromList(const std::string& raw);

  const std::string& resourcePath() const { return path_; }
  // Full path of "name.ext" in the bundle (or in `subdirectory`), empty when absent.
  std::string pathForResource(const std::string& name, const std::string& ext = "",
                              const std::string& subdirectory = "") const;

  const Dictionary& infoDictionary() const;
  Value objectForInfoDictionaryKey(const std::string& key) const;

  // The text for `key` in `table` ("" means "Localizable"): the user's
  // language first, then English; `value` when not found and non-empty,
  // else the key itself.
  std::string localizedString(const std::string& key, const std::string& value = "",
                              const std::string& table = "") const;

 private:
  const StringsTable& tableFor(const std::string& lang, const std::string& table) const;
  std::string path_;
  mutable std::mutex mutex_;
  mutable bool infoLoaded_ = false;
  mutable Dictionary info_;
  mutable std::map<std::string, StringsTable> tables_;
};

}  // namespace plat
