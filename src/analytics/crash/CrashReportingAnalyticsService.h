#pragma once
// The analytics service the program runs with while no analytics client is
// wired in: it does the client's crash-reporting part of starting a session
// and records nothing else. With crash reporting on, the session start finds
// a report the previous run left (and leaves it in place for the client that
// will send it), then arms the crash reporter.

#include <memory>
#include <string>

#include "analytics/AnalyticsService.h"

namespace analytics::crash {

class TallyCrashReporter;

class CrashReportingAnalyticsService final : public AnalyticsService {
 public:
  // The reporter's identity and the caches folder its reports live under.
  CrashReportingAnalyticsService(std::string applicationIdentifier, std::string applicationVersion,
                                 std::string cachesDirectory);
  ~CrashReportingAnalyticsService() override;

  void setAppVersion(const std::string&) override {}
  void setCrashReportingEnabled(bool enabled) override { crashReporting_ = enabled; }
  void startSession(const std::string& apiKey) override;
  void logError(const std::string&, const std::string&, const plat::Exception*) override {}

  // The bytes of the report the previous run left, empty when none.
  const std::string& previousCrashReport() const { return previous_; }

 private:
  std::string identifier_, version_, caches_;
  bool crashReporting_ = false;
  bool started_ = false;
  std::string previous_;
  std::unique_ptr<TallyCrashReporter> reporter_;
};

}  // namespace analytics::crash
