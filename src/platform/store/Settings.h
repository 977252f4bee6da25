#pragma once
// Settings: keys, secrets and service addresses that the program must not
// build in. Each has its default in the bundle's "Settings.strings"; the
// settings file under the data root overrides it, and the environment
// variable VEXLO_SETTING_<key> (non-alphanumerics as '_') overrides both.
// Values are never logged.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/store/StringsTable.h"

namespace plat {

class Settings {
 public:
  // `defaultsFile` and `overrideFile` in the ".strings" format; either may be missing.
  Settings(std::string defaultsFile, std::string overrideFile, bool useEnvironment = true);

  // The bundle's defaults, the data root's settings file, the environment.
  static Settings& shared();
  static std::shared_ptr<Settings> setShared(std::shared_ptr<Settings> s);

  std::optional<std::string> get(const std::string& key) const;
  std::string value(const std::string& key, const std::string& fallback = "") const;
  double doubleValue(const std::string& key, double fallback = 0) const;
  bool boolValue(const std::string& key, bool fallback = false) const;

  static std::string environmentName(const std::string& key);

 private:
  StringsTable values_;
  bool useEnvironment_;
};

}  // namespace plat
