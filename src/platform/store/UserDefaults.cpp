/*
 * Holds two dictionaries: values_, which the program sets and the file keeps, and registered_,
 * fallbacks held only in memory. Lookups try values_ first. Setters change values_ and mark
 * dirty_, and only synchronize (or the destructor) writes values_ to the file, whole. Every member
 * locks mutex_ except load, which runs from the constructor before the object is shared.
 */
#include "platform/store/UserDefaults.h"

#include <cstdio>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/PropertyList.h"

namespace plat {

namespace {
std::mutex gStandardMutex;
std::shared_ptr<UserDefaults> gStandard;
}  // namespace

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) { load(); }

// Writes unsaved changes when the last owner lets go; a failure is only logged.
UserDefaults::~UserDefaults() { synchronize(); }

UserDefaults& UserDefaults::standard() {
  std::lock_guard<std::mutex> lock(gStandardMutex);
  if (!gStandard) gStandard = std::make_shared<UserDefaults>(Paths::shared().defaultsFile());
  return *gStandard;
}

std::shared_ptr<UserDefaults> UserDefaults::setStandard(std::shared_ptr<UserDefaults> d) {
  std::lock_guard<std::mutex> lock(gStandardMutex);
  std::swap(gStandard, d);
  return d;
}

void UserDefaults::load() {
  removeStaleTemporaries(path_);
  if (!fileExists(path_)) return;
  auto root = readPropertyListFile(path_);
  // A read that succeeds but whose root is not a dictionary gets its own error, code 2, for the
  // log line.
  Error error = root ? Error::withDescription(kPropertyListErrorDomain, 2, "Property list: root is not a dictionary")
                     : root.error();
  if (root && root->isDictionary()) {
    values_ = root->asDictionary();
    return;
  }
  // Keep the unreadable file for inspection and start empty.
  std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(SystemClock().wallNow()));
  // If the rename fails, the file stays where it is, and the next write made by synchronize
  // replaces it.
  if (std::rename(path_.c_str(), aside.c_str()) != 0) aside = "(could not be moved)";
  Log::write("UserDefaults: cannot read " + path_ + " (" + error.localizedDescription() + "); set aside as " +
             aside + ", starting empty");
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A later registration replaces an earlier one for the same key. Registered values never mark
  // dirty_.
  for (const auto& [k, v] : defaults) registered_[k] = v;
}

Value UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  if (auto it = registered_.find(key); it != registered_.end()) return it->second;
  return Value();
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  Value v = objectForKey(key);
  if (v.isString()) return v.asString();
  // Numbers are answered with their description text.
  if (v.type() == Value::Type::Integer || v.type() == Value::Type::Real) return v.description();
  return std::nullopt;
}

std::optional<Date> UserDefaults::dateForKey(const std::string& key) const {
  Value v = objectForKey(key);
  return v.isDate() ? std::optional<Date>(v.asDate()) : std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const {
  Value v = objectForKey(key);
  return v.isData() ? std::optional<Data>(v.asData()) : std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(const std::string& key) const {
  Value v = objectForKey(key);
  return v.isArray() ? std::optional<Array>(v.asArray()) : std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const {
  Value v = objectForKey(key);
  return v.isDictionary() ? std::optional<Dictionary>(v.asDictionary()) : std::nullopt;
}

void UserDefaults::setObject(const Value& value, const std::string& key) {
  // A null value means removal. It returns before locking because removeObjectForKey takes the
  // same non-recursive mutex.
  if (value.isNull()) {
    removeObjectForKey(key);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = value;
  dirty_ = true;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Removing a key brings its registered default back into view.
  if (values_.erase(key)) dirty_ = true;
}

Dictionary UserDefaults::dictionaryRepresentation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Dictionary all = registered_;
  for (const auto& [k, v] : values_) all[k] = v;
  return all;
}

bool UserDefaults::synchronize() {
  std::lock_guard<std::mutex> lock(mutex_);
  // With nothing changed there is nothing to write, so it reports success.
  if (!dirty_) return true;
  auto slash = path_.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeDirectories(path_.substr(0, slash), 0700)) {
    Log::write("UserDefaults: cannot create the folder of " + path_);
    return false;
  }
  if (auto written = writeFileAtomically(path_, writePropertyList(Value(values_)), 0600); !written.ok()) {
    Log::write("UserDefaults: " + written.error().localizedDescription());
    return false;
  }
  // Cleared only after a successful write. After any failure dirty_ stays set, so the next call
  // writes again.
  dirty_ = false;
  return true;
}

}  // namespace plat
