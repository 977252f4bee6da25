#pragma once
// What the rating prompt tells its delegate; every call is optional and made
// on the main thread.

namespace kit {

class RatePrompt;

class RatePromptDelegate {
 public:
  virtual ~RatePromptDelegate() = default;
  virtual void ratePromptDidDisplayAlert(RatePrompt&) {}
  virtual void ratePromptDidDeclineToRate(RatePrompt&) {}
  virtual void ratePromptDidOptToRate(RatePrompt&) {}
  virtual void ratePromptDidOptToRemindLater(RatePrompt&) {}
  virtual void ratePromptWillPresentModalView(RatePrompt&, bool /*animated*/) {}
  virtual void ratePromptDidDismissModalView(RatePrompt&, bool /*animated*/) {}
};

}  // namespace kit
