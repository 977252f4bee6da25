/*
 * Forwards each call of the rating-service interface, unchanged, to the static kit::RatePrompt.
 * Every instance of this class therefore drives one process-wide prompt state, and the settings
 * made through one are seen by all.
 */
#include "app/VXRatePromptService.h"

#include "kit/RatePrompt.h"

namespace app {

void VXRatePromptService::setAppId(const std::string& appId) { kit::RatePrompt::setAppId(appId); }
void VXRatePromptService::setDaysUntilPrompt(double days) { kit::RatePrompt::setDaysUntilPrompt(days); }
void VXRatePromptService::setUsesUntilPrompt(long uses) { kit::RatePrompt::setUsesUntilPrompt(uses); }
void VXRatePromptService::setSignificantEventsUntilPrompt(long events) {
  kit::RatePrompt::setSignificantEventsUntilPrompt(events);
}
void VXRatePromptService::setTimeBeforeReminding(double days) { kit::RatePrompt::setTimeBeforeReminding(days); }
void VXRatePromptService::setDebug(bool debug) { kit::RatePrompt::setDebug(debug); }
// canPrompt passes straight through, so whether a prompt appears on launch or on coming to the
// foreground is decided inside RatePrompt.
void VXRatePromptService::appLaunched(bool canPrompt) { kit::RatePrompt::appLaunched(canPrompt); }
void VXRatePromptService::appEnteredForeground(bool canPrompt) { kit::RatePrompt::appEnteredForeground(canPrompt); }

}  // namespace app
