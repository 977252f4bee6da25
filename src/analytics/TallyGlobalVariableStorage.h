#pragma once
// The analytics client's process-wide settings: what the application
// configured through the facade, the once-only start flag and a few run-time
// values shared across the client. In memory only.
//
// Read and written from the main thread and the agent queue: scalar settings
// are atomics, the others are guarded by the object's lock and handed out as
// copies.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace analytics::crash {
class TallyCrashReporter;
}

namespace analytics {

using crash::TallyCrashReporter;

class TallyGlobalVariableStorage {
 public:
  TallyGlobalVariableStorage();

  // The process's settings, made on first use.
  static TallyGlobalVariableStorage& sharedInstance();
  // Drops the process's settings; the next `sharedInstance` starts afresh.
  static void cleanup();

  bool udidEnabled() const { return udidEnabled_; }
  void setUdidEnabled(bool v) { udidEnabled_ = v; }
  int pauseSecondsBeforeStartingNewSession() const { return pauseSeconds_; }
  void setPauseSecondsBeforeStartingNewSession(int v) { pauseSeconds_ = v; }
  bool sessionReportsOnCloseEnabled() const { return reportsOnClose_; }
  void setSessionReportsOnCloseEnabled(bool v) { reportsOnClose_ = v; }
  bool sessionReportsOnPauseEnabled() const { return reportsOnPause_; }
  void setSessionReportsOnPauseEnabled(bool v) { reportsOnPause_ = v; }
  bool backgroundSessionEnabled() const { return backgroundSession_; }
  void setBackgroundSessionEnabled(bool v) { backgroundSession_ = v; }
  bool crashReportingEnabled() const { return crashReporting_; }
  void setCrashReportingEnabled(bool v) { crashReporting_ = v; }
  bool eventLoggingEnabled() const { return eventLogging_; }
  void setEventLoggingEnabled(bool v) { eventLogging_ = v; }
  int age() const { return age_; }
  void setAge(int v) { age_ = v; }
  bool macAddressEnabled() const { return macAddress_; }
  void setMacAddressEnabled(bool v) { macAddress_ = v; }
  bool startSessionCalled() const { return startSessionCalled_; }
  void setStartSessionCalled(bool v) { startSessionCalled_ = v; }

  // Launch options: key to a list of values, written into each report.
  plat::Dictionary launchOptions() const;
  void addLaunchOption(const std::string& key, plat::Value value);

  // The application's key with every blank removed. Its value is never
  // written to the log.
  std::optional<std::string> apiKey() const;
  void setApiKey(const std::string& key);
  // The push token's hexadecimal digits alone: "<", ">" and blanks of its
  // description removed.
  std::optional<std::string> pushToken() const;
  void setPushToken(const std::string& tokenDescription);

  std::optional<std::string> savedResponseUrl() const;
  void setSavedResponseUrl(std::optional<std::string> v);
  std::optional<plat::Date> pauseTime() const;
  void setPauseTime(std::optional<plat::Date> v);
  std::optional<plat::Date> lastPageViewDate() const;
  void setLastPageViewDate(std::optional<plat::Date> v);
  // The bundle's build version until the application sets its own.
  std::string appVersion() const;
  void setAppVersion(std::string v);
  std::optional<std::string> userID() const;
  void setUserID(std::optional<std::string> v);
  std::optional<std::string> gender() const;
  void setGender(std::optional<std::string> v);
  plat::Value location() const;
  void setLocation(plat::Value v);
  std::shared_ptr<TallyCrashReporter> tallyCrashReporter() const;
  void setTallyCrashReporter(std::shared_ptr<TallyCrashReporter> v);

 private:
  template <typename T>
  T read(const T& member) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return member;
  }
  template <typename T>
  void write(T& member, T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    member = std::move(value);
  }

  std::atomic<bool> udidEnabled_{true};
  std::atomic<int> pauseSeconds_{10};
  std::atomic<bool> reportsOnClose_{true};
  std::atomic<bool> reportsOnPause_{true};
  std::atomic<bool> backgroundSession_{false};
  std::atomic<bool> crashReporting_{false};
  std::atomic<bool> eventLogging_{true};
  std::atomic<int> age_{-1};
  std::atomic<bool> macAddress_{true};
  std::atomic<bool> startSessionCalled_{false};

  mutable std::mutex mutex_;
  plat::Dictionary launchOptions_;
  std::optional<std::string> apiKey_;
  std::optional<std::string> pushToken_;
  std::optional<std::string> savedResponseUrl_;
  std::optional<plat::Date> pauseTime_;
  std::optional<plat::Date> lastPageViewDate_;
  std::string appVersion_;
  std::optional<std::string> userID_;
  std::optional<std::string> gender_;
  plat::Value location_;
  std::shared_ptr<TallyCrashReporter> crashReporter_;
};

}  // namespace analytics
