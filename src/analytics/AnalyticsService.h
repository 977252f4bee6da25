#pragma once
// What the application shell needs of the analytics client: the version it
// reports, crash reporting, the session start and uncaught errors. The shell
// talks to analytics only through this interface; the analytics library
// provides the implementation that the program wires in.

#include <string>

#include "platform/core/Exception.h"

namespace analytics {

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  // Overrides the version the client reports; called before `startSession`.
  virtual void setAppVersion(const std::string& version) = 0;
  // Whether the crash reporter is installed when the session starts.
  virtual void setCrashReportingEnabled(bool enabled) = 0;
  // Starts the session with the application's API key, once per process.
  virtual void startSession(const std::string& apiKey) = 0;
  // Records an error; `exception` may be null.
  virtual void logError(const std::string& errorId, const std::string& message,
                        const plat::Exception* exception) = 0;
  // Before the program ends, after the application's terminate: waits for
  // the agent's queued work (the closing session is stored), cancels the
  // uploads under way (their reports stay stored for the next start) and
  // ends the agent's threads. Nothing is recorded afterwards. Main thread.
  virtual void stop() {}
  // Whether the agent (its queue and sending) still runs. Main thread.
  virtual bool isRunning() const { return false; }
};

// Stands in while no analytics client is wired in: records nothing.
class NullAnalyticsService final : public AnalyticsService {
 public:
  void setAppVersion(const std::string&) override {}
  void setCrashReportingEnabled(bool) override {}
  void startSession(const std::string&) override {}
  void logError(const std::string&, const std::string&, const plat::Exception*) override {}
};

}  // namespace analytics
