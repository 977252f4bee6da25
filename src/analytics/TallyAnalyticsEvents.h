#pragma once
// The recorder the screens log through once a session has started: every
// call goes to the facade, which queues it for the live session. Any thread.

#include "analytics/AnalyticsEvents.h"

namespace analytics {

class TallyAnalyticsEvents final : public AnalyticsEvents {
 public:
  void logEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters, bool timed) override;
  void endTimedEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters) override;
  void logError(const std::string& errorId, const std::string& message, const plat::Exception* exception) override;
  void logError(const std::string& errorId, const std::string& message, const plat::Error* error) override;
};

}  // namespace analytics
