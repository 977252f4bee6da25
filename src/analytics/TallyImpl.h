#pragma once
// The agent core: owns the agent queue and the one live session record, and
// re-issues every session operation on that queue, so the record's own work
// runs one step at a time off the main thread. Callers return at once,
// except `endSession` and the value getters, which wait for the queue (never
// call them from it).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/BackgroundTasks.h"
#include "platform/core/Exception.h"
#include "platform/core/Value.h"

namespace plat {
class Error;
class SerialQueue;
}  // namespace plat

namespace analytics {

class TallySession;

class TallyImpl {
 public:
  static constexpr const char* kQueueLabel = "com.tally.agent.session";

  // The process's agent, made on first use.
  static std::shared_ptr<TallyImpl> instance();
  // Waits for the queued work, then releases the agent. Not from the queue.
  static void cleanup();
  // Whether the agent exists (made and not yet released).
  static bool exists();

  TallyImpl();
  ~TallyImpl();

  plat::SerialQueue& queue() { return *queue_; }

  // Archives the live record, if any, and makes the next one (empty key: none).
  void setupForApiKey(const std::optional<std::string>& apiKey);
  void resetStartDate();
  plat::BackgroundTaskIdentifier registerBackgoundTask();
  void unregisterBackgoundTask(plat::BackgroundTaskIdentifier identifier);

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
  void recordError(const std::string& errorId, const std::string& message, std::optional<plat::Exception> exception,
                   plat::Data liveReport);
  void recordError(const std::string& errorId, const std::string& message, std::optional<plat::Error> error,
                   plat::Data liveReport);
  void recordPurchaseItem(const plat::Value& item);
  void pauseSession();
  void markSessionAsResuming();
  void resumeSession();
  void endSession();
  void sendSessionsToServerForCreateSession();

  // The live record's values, read on the queue (0 or none without one).
  double latitude();
  double longitude();
  double accuracy();
  int gender();
  std::optional<plat::Date> age();
  int64_t pageViewCount();
  std::optional<plat::Date> pauseTime();
  // The live record, for inspection on the queue.
  std::shared_ptr<TallySession> sessionOnQueue() const { return session_; }

 private:
  // Runs `fn` with the live record on the queue (nothing without one).
  void forward(std::function<void(TallySession&)> fn);
  // Waits for `fn` on the queue; `fallback` without a live record.
  template <typename T, typename Fn>
  T read(T fallback, Fn fn);

  std::unique_ptr<plat::SerialQueue> queue_;
  mutable std::mutex mutex_;
  std::optional<std::string> apiKey_;
  plat::Date startTime_;
  std::shared_ptr<TallySession> session_;  // agent queue only
  bool backgroundSupported_ = true;
};

}  // namespace analytics
