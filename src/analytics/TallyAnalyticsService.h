#pragma once
// The analytics client as the shell sees it: the launch handler's calls go
// to the facade. The session start arms the crash reporter (when enabled)
// and, with an API key, starts the agent, whose first report carries the
// crash the previous run left.

#include "analytics/AnalyticsService.h"

namespace analytics {

class TallyAnalyticsService final : public AnalyticsService {
 public:
  void setAppVersion(const std::string& version) override;
  void setCrashReportingEnabled(bool enabled) override;
  void startSession(const std::string& apiKey) override;
  void logError(const std::string& errorId, const std::string& message, const plat::Exception* exception) override;
  void stop() override;
  bool isRunning() const override;
};

}  // namespace analytics
