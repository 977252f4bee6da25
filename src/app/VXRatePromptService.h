#pragma once
// Start-up's view of the rating prompt, served by the process's `RatePrompt`.

#include "app/VXAppServices.h"

namespace app {

class VXRatePromptService final : public VXRatingService {
 public:
  void setAppId(const std::string& appId) override;
  void setDaysUntilPrompt(double days) override;
  void setUsesUntilPrompt(long uses) override;
  void setSignificantEventsUntilPrompt(long events) override;
  void setTimeBeforeReminding(double days) override;
  void setDebug(bool debug) override;
  void appLaunched(bool canPrompt) override;
  void appEnteredForeground(bool canPrompt) override;
};

}  // namespace app
