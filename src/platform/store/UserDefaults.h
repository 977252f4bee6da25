#pragma once
// The user-defaults store: typed values by key, kept in one property-list
// file. Changes are in memory until `synchronize()` (or destruction) writes
// the file atomically. A file that cannot be read is set aside under another
// name, the failure is logged and the store starts empty. Thread-safe.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace plat {

class UserDefaults {
 public:
  explicit UserDefaults(std::string path);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The process's store, at `Paths::shared().defaultsFile()` unless replaced.
  static UserDefaults& standard();
  static std::shared_ptr<UserDefaults> setStandard(std::shared_ptr<UserDefaults> d);

  const std::string& path() const { return path_; }

  // Values registered here answer for keys that were never set.
  void registerDefaults(const Dictionary& defaults);

  Value objectForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const { return objectForKey(key).asBool(); }
  int64_t integerForKey(const std::string& key) const { return objectForKey(key).asInt(); }
  double doubleForKey(const std::string& key) const { return objectForKey(key).asDouble(); }
  // Nullopt when absent or not of that type.
  std::optional<std::string> stringForKey(const std::string& key) const;
  std::optional<Date> dateForKey(const std::string& key) const;
  std::optional<Data> dataForKey(const std::string& key) const;
  std::optional<Array> arrayForKey(const std::string& key) const;
  std::optional<Dictionary> dictionaryForKey(const std::string& key) const;

  void setObject(const Value& value, const std::string& key);
  void setBool(bool v, const std::string& key) { setObject(Value(v), key); }
  void setInteger(int64_t v, const std::string& key) { setObject(Value(static_cast<long long>(v)), key); }
  void setDouble(double v, const std::string& key) { setObject(Value(v), key); }
  void removeObjectForKey(const std::string& key);

  Dictionary dictionaryRepresentation() const;

  // Writes pending changes. False (and a logged error) when the write failed;
  // the changes stay pending for the next call.
  bool synchronize();

 private:
  void load();
  std::string path_;
  mutable std::mutex mutex_;
  Dictionary values_;
  Dictionary registered_;
  bool dirty_ = false;
};

}  // namespace plat
