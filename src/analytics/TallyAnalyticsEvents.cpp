/*
 * Adapts the event-recorder interface to the facade: each of the four overrides passes its
 * arguments unchanged to the matching static call on Tally, which drops the call when no session
 * is live.
 */
#include "analytics/TallyAnalyticsEvents.h"

#include "analytics/Tally.h"

namespace analytics {

void TallyAnalyticsEvents::logEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters,
                                    bool timed) {
  Tally::logEvent(name, parameters, timed);
}

void TallyAnalyticsEvents::endTimedEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters) {
  Tally::endTimedEvent(name, parameters);
}

void TallyAnalyticsEvents::logError(const std::string& errorId, const std::string& message,
                                    const plat::Exception* exception) {
  Tally::logError(errorId, message, exception);
}

void TallyAnalyticsEvents::logError(const std::string& errorId, const std::string& message, const plat::Error* error) {
  Tally::logError(errorId, message, error);
}

}  // namespace analytics
