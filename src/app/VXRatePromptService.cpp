#include "app/VXRatePromptService.h"

#include "app/widgets/RatePrompt.h"

namespace app {

void VXRatePromptService::setAppId(const std::string& appId) { RatePrompt::setAppId(appId); }
void VXRatePromptService::setDaysUntilPrompt(double days) { RatePrompt::setDaysUntilPrompt(days); }
void VXRatePromptService::setUsesUntilPrompt(long uses) { RatePrompt::setUsesUntilPrompt(uses); }
void VXRatePromptService::setSignificantEventsUntilPrompt(long events) {
  RatePrompt::setSignificantEventsUntilPrompt(events);
}
void VXRatePromptService::setTimeBeforeReminding(double days) { RatePrompt::setTimeBeforeReminding(days); }
void VXRatePromptService::setDebug(bool debug) { RatePrompt::setDebug(debug); }
void VXRatePromptService::appLaunched(bool canPrompt) { RatePrompt::appLaunched(canPrompt); }
void VXRatePromptService::appEnteredForeground(bool canPrompt) { RatePrompt::appEnteredForeground(canPrompt); }

}  // namespace app
