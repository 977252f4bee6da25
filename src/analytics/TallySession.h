#pragma once
// One usage session: from a start to its end, with its page views, events
// (counted by name and logged), errors, location, user facts and device
// statistics. Its running form lives in the current-session archive, saved
// after every change; finished sessions wait as encoded entries in the
// saved-sessions archive until they go out in a report through the upload
// queue. Every instance operation runs on the agent queue.
//
// A crash the previous run left is attached to that run's unfinished
// session, which joins the saved sessions; the crash log is purged only
// once the report carrying it is stored as a block. The session made at
// that start remembers the crash's digest, so a start that follows a kill
// between the two steps purges the crash without attaching it twice.
//
// Counters and time spans are 64-bit here; the report's 32-bit fields take
// them saturated.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/TallyProtocolData.h"
#include "analytics/TallySessionEntry.h"
#include "platform/core/Exception.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace plat {
class Error;
}

namespace analytics {

class TallyEvent;
class TallyError;

class TallySession {
 public:
  static constexpr const char* kAgentVersion = "123";
  static constexpr double kPageViewSpacing = 0.3;

  static std::string getAgentVersion() { return kAgentVersion; }
  static std::string getAgentVersionWithBuild();

  // A new running session; collects the previous run's unfinished session
  // and its crash first.
  static std::shared_ptr<TallySession> sessionWithApiKey(const std::string& apiKey, const plat::Date& startTime);
  static plat::Result<std::shared_ptr<TallySession>> fromArchive(const plat::Value& archive);
  plat::Value archive();

  // --- Saved sessions and files -------------------------------------
  static std::vector<Bytes> savedSessions();
  static bool setSavedSessions(const std::vector<Bytes>& sessions);
  static void addToSavedSessions(TallySession& session);
  static void removeOldSessionsIfNecessary(std::vector<Bytes>& sessions);
  static void setMaxSessions(int count);
  static std::string sessionsFilePath();
  static std::string currentSessionFilePath();
  static std::string initialTimestampFilePath();
  static std::string oldInitialTimestampFilePathUptilAgentVersion109();
  static void removeCurrentSessionFile();
  static double reduceLocationPrecision(double value);

  TallySession(std::string apiKey, std::string appVersion, const plat::Date& startDate);

  // The successor when this session is replaced: it takes the events still pending.
  std::shared_ptr<TallySession> sessionWithNewEventsWithApiKey(const std::string& apiKey, const plat::Date& startTime);

  // --- Forwarded operations ---------------------------------------------
  void setLatitude(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy);
  void setEventLoggingEnabled(bool enabled);
  void setUserID(const std::string& userID);
  void setSessionReportsOnCloseEnabled(bool enabled);
  void setSessionReportsOnPauseEnabled(bool enabled);
  void setCrashReportingEnabled(bool enabled);
  void maybeIncrementPageView();
  void setGenderAsString(const std::string& gender);
  void setAgeInYears(int age);
  void setPushToken(const std::string& token);
  void recordEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters, bool timed = false);
  void endTimedEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters);
  void recordError(const std::string& errorId, const std::string& message, const plat::Exception* exception,
                   const plat::Data& liveReport);
  void recordError(const std::string& errorId, const std::string& message, const plat::Error* error,
                   const plat::Data& liveReport);
  void recordError(const std::string& errorId, const std::string& message, const std::string& exceptionString,
                   int errorType, const plat::Data& liveReport);
  void recordPurchaseItem(const plat::Value& item);
  void pauseSession();
  void markSessionAsResuming();
  void resumeSession();
  void endSession();
  void sendSessionsToServerForCreateSession();

  // --- Steps ----------------------------------------------------------
  void resetSessionData();
  void finishSession();
  void archiveSession();
  void saveToDisk();
  void putEventIntoLog(std::shared_ptr<TallyEvent> event);
  void mergePendingEventLog();
  void mergeValidPendingEventLog();
  void endTimedEvents();
  std::map<std::string, std::string> getSessionParametersAtPhase(int phase) const;
  // True once the report is stored as a block (the saved list is then emptied).
  bool sendSessionsToServerIncludingCurrentSession(bool includeCurrent);
  // The session's report entry; none when it cannot be encoded.
  std::optional<Bytes> data() const;
  // A report over the given entries, with this session's start in its header.
  Bytes dataForSessions(const std::vector<Bytes>& entries) const;
  plat::Date initialTimestamp() const;
  bool sentReportSuccessful() const;
  int64_t timeIntervalSinceSessionStart(const plat::Date& date) const;
  int64_t sessionLength() const;

  // --- Fields ---------------------------------------------------------
  bool isPaused() const { return pauseTime_.has_value(); }
  const std::string& apiKey() const { return apiKey_; }
  const std::string& appVersion() const { return appVersion_; }
  const plat::Date& startTime() const { return startTime_; }
  const std::optional<plat::Date>& endTime() const { return endTime_; }
  const std::optional<plat::Date>& pauseTime() const { return pauseTime_; }
  const std::optional<plat::Date>& resumeTime() const { return resumeTime_; }
  int64_t totalPauseIntervalMillis() const { return totalPauseIntervalMillis_; }
  const std::map<std::string, std::string>& sessionParams() const { return sessionParams_; }
  const std::map<std::string, int64_t>& eventCounts() const { return eventCounts_; }
  const std::vector<std::shared_ptr<TallyEvent>>& eventLog() const { return eventLog_; }
  const std::vector<std::shared_ptr<TallyEvent>>& pendingEventLog() const { return pendingEventLog_; }
  bool eventLogComplete() const { return eventLogComplete_; }
  const std::vector<std::shared_ptr<TallyError>>& errors() const { return errors_; }
  int64_t totalErrorCount() const { return totalErrorCount_; }
  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }
  float accuracy() const { return accuracy_; }
  bool crashed() const { return crashed_; }
  const std::optional<plat::Data>& crashReportData() const { return crashReportData_; }
  std::string userID() const { return userID_.value_or(""); }
  int64_t pageViewCount() const { return pageViewCount_; }
  int gender() const { return gender_; }
  const std::optional<plat::Date>& age() const { return age_; }
  bool eventLoggingEnabled() const { return eventLoggingEnabled_; }
  bool sessionReportsOnCloseEnabled() const { return sessionReportsOnCloseEnabled_; }
  bool sessionReportsOnPauseEnabled() const { return sessionReportsOnPauseEnabled_; }
  bool crashReportingEnabled() const { return crashReportingEnabled_; }
  // The digest of the previous run's crash log that this run collected.
  const std::optional<plat::Data>& collectedCrashDigest() const { return collectedCrashDigest_; }

 private:
  TallySession() = default;
  TallySessionEntry entry() const;
  void purgeCollectedCrashReport();

  std::string apiKey_, appVersion_;
  plat::Date startTime_;
  std::optional<plat::Date> endTime_, pauseTime_, resumeTime_;
  int64_t totalPauseIntervalMillis_ = 0;
  std::map<std::string, std::string> sessionParams_;
  std::map<std::string, int64_t> eventCounts_;
  std::vector<std::shared_ptr<TallyEvent>> eventLog_, pendingEventLog_;
  bool eventLogComplete_ = true;
  std::vector<std::shared_ptr<TallyError>> errors_;
  int64_t totalErrorCount_ = 0;
  plat::Array purchaseItems_;
  double latitude_ = 0, longitude_ = 0;
  float accuracy_ = 0;
  bool crashed_ = false;
  std::optional<plat::Data> crashReportData_;
  std::optional<std::string> userID_;
  int64_t pageViewCount_ = 0;
  std::string locale_, timeZone_;
  int gender_ = -1;
  std::optional<plat::Date> age_;
  std::optional<std::string> pushToken_;
  int serializationVersion_ = 2;
  bool eventLoggingEnabled_ = true;
  bool sessionReportsOnCloseEnabled_ = true;
  bool sessionReportsOnPauseEnabled_ = false;
  bool crashReportingEnabled_ = false;
  // Reported at its pause: archiving it does not report it again.
  bool reportedAtPause_ = false;
  std::optional<plat::Data> collectedCrashDigest_;
  // The crash collected at this start waits for its report's block.
  bool crashPurgePending_ = false;
};

}  // namespace analytics
