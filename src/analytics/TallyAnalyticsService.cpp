/*
 * Implements the shell's analytics service by forwarding each call to the facade: stop maps to
 * Tally::shutdown, isRunning to whether the agent exists, and the rest to the same-named static
 * operations.
 */
#include "analytics/TallyAnalyticsService.h"

#include "analytics/Tally.h"

namespace analytics {

void TallyAnalyticsService::setAppVersion(const std::string& version) { Tally::setAppVersion(version); }
void TallyAnalyticsService::setCrashReportingEnabled(bool enabled) { Tally::setCrashReportingEnabled(enabled); }
void TallyAnalyticsService::startSession(const std::string& apiKey) { Tally::startSession(apiKey); }
void TallyAnalyticsService::logError(const std::string& errorId, const std::string& message,
                                     const plat::Exception* exception) {
  Tally::logError(errorId, message, exception);
}
void TallyAnalyticsService::stop() { Tally::shutdown(); }
bool TallyAnalyticsService::isRunning() const { return Tally::isRunning(); }

}  // namespace analytics
