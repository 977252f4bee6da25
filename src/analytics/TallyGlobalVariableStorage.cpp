/*
 * Holds one settings object made lazily under a file-level mutex, apart from each instance's own
 * mutex that guards its non-atomic members. Each guarded getter returns a copy taken under the
 * lock, and each setter moves the new value in under it through the read and write helpers, so
 * callers never hold references into the object. The API key and push token are cleaned by
 * removing characters before they are stored. The app version starts from the main bundle's
 * CFBundleVersion entry.
 */
#include "analytics/TallyGlobalVariableStorage.h"

#include <algorithm>

#include "analytics/TallyUtil.h"
#include "platform/store/Bundle.h"

namespace analytics {

namespace {

std::mutex gStorageMutex;
std::unique_ptr<TallyGlobalVariableStorage> gSharedStorage;

// Removes every occurrence of any character in chars, not only at the ends: "ab c " with " " gives
// "abc".
std::string without(std::string s, const std::string& chars) {
  s.erase(std::remove_if(s.begin(), s.end(), [&](char c) { return chars.find(c) != std::string::npos; }),
          s.end());
  return s;
}

}  // namespace

TallyGlobalVariableStorage::TallyGlobalVariableStorage()
    : appVersion_(plat::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion").asString()) {}

TallyGlobalVariableStorage& TallyGlobalVariableStorage::sharedInstance() {
  std::lock_guard<std::mutex> lock(gStorageMutex);
  if (!gSharedStorage) gSharedStorage = std::make_unique<TallyGlobalVariableStorage>();
  return *gSharedStorage;
}

void TallyGlobalVariableStorage::cleanup() {
  std::lock_guard<std::mutex> lock(gStorageMutex);
  // References from earlier sharedInstance calls must not be used after this.
  gSharedStorage.reset();
}

plat::Dictionary TallyGlobalVariableStorage::launchOptions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return launchOptions_;
}

void TallyGlobalVariableStorage::addLaunchOption(const std::string& key, plat::Value value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Assigns under the key, replacing whatever that key held before.
  launchOptions_[key] = std::move(value);
}

std::optional<std::string> TallyGlobalVariableStorage::apiKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return apiKey_;
}

void TallyGlobalVariableStorage::setApiKey(const std::string& key) {
  // Trimmed before the lock is taken, so the lock covers only the assignment; an all-blank key is
  // stored as an empty string, not as none.
  std::string trimmed = without(key, " ");
  // The key is a secret of the application: the trace says that it was
  // taken, never what it is.
  TallyUtil::log(2, "Tally: Trim white space and use apiKey[%@]",
                 plat::format("<%d characters>", static_cast<int>(trimmed.size())));
  std::lock_guard<std::mutex> lock(mutex_);
  apiKey_ = std::move(trimmed);
}

std::optional<std::string> TallyGlobalVariableStorage::pushToken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pushToken_;
}

void TallyGlobalVariableStorage::setPushToken(const std::string& tokenDescription) {
  // A description such as "<ab12 cd34>" becomes "ab12cd34".
  std::string token = without(tokenDescription, "<> ");
  TallyUtil::log(2, "Tally: setPushToken[%@]", token);
  std::lock_guard<std::mutex> lock(mutex_);
  pushToken_ = std::move(token);
}

// Each accessor locks once per call, so reading two settings in a row is not one consistent
// snapshot.
std::optional<std::string> TallyGlobalVariableStorage::savedResponseUrl() const { return read(savedResponseUrl_); }
void TallyGlobalVariableStorage::setSavedResponseUrl(std::optional<std::string> v) { write(savedResponseUrl_, std::move(v)); }
std::optional<plat::Date> TallyGlobalVariableStorage::pauseTime() const { return read(pauseTime_); }
void TallyGlobalVariableStorage::setPauseTime(std::optional<plat::Date> v) { write(pauseTime_, std::move(v)); }
std::optional<plat::Date> TallyGlobalVariableStorage::lastPageViewDate() const { return read(lastPageViewDate_); }
void TallyGlobalVariableStorage::setLastPageViewDate(std::optional<plat::Date> v) { write(lastPageViewDate_, std::move(v)); }
std::string TallyGlobalVariableStorage::appVersion() const { return read(appVersion_); }
void TallyGlobalVariableStorage::setAppVersion(std::string v) { write(appVersion_, std::move(v)); }
std::optional<std::string> TallyGlobalVariableStorage::userID() const { return read(userID_); }
void TallyGlobalVariableStorage::setUserID(std::optional<std::string> v) { write(userID_, std::move(v)); }
std::optional<std::string> TallyGlobalVariableStorage::gender() const { return read(gender_); }
void TallyGlobalVariableStorage::setGender(std::optional<std::string> v) { write(gender_, std::move(v)); }
plat::Value TallyGlobalVariableStorage::location() const { return read(location_); }
void TallyGlobalVariableStorage::setLocation(plat::Value v) { write(location_, std::move(v)); }
// Hands out a shared owner, so a reporter stays alive while a caller holds it, even after it is
// replaced here.
std::shared_ptr<TallyCrashReporter> TallyGlobalVariableStorage::tallyCrashReporter() const { return read(crashReporter_); }
void TallyGlobalVariableStorage::setTallyCrashReporter(std::shared_ptr<TallyCrashReporter> v) { write(crashReporter_, std::move(v)); }

}  // namespace analytics
