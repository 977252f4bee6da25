#pragma once
// The rating prompt: counts uses and significant events of the current
// application version in the user defaults and, once enough days, uses and
// events have passed and the network is reachable, asks the user to rate the
// application (rate now, remind me later, no thanks).
//
// Counting, the condition test and the network test run on one serial queue
// of the prompt, so two reports never lose a count; the alert and every
// delegate call run on the main run loop. The class-level settings are
// process-wide; the shared instance serves the class-level calls, and tests
// build instances of their own.

#include <memory>
#include <mutex>
#include <string>

#include "kit/RateAlertPresenter.h"
#include "kit/RatePromptDelegate.h"
#include "kit/RateReachability.h"
#include "platform/core/NotificationCenter.h"

namespace plat {
class SerialQueue;
}

namespace kit {

inline constexpr const char* kRatePromptCurrentVersion = "kRatePromptCurrentVersion";
inline constexpr const char* kRatePromptFirstUseDate = "kRatePromptFirstUseDate";
inline constexpr const char* kRatePromptUseCount = "kRatePromptUseCount";
inline constexpr const char* kRatePromptSignificantEventCount = "kRatePromptSignificantEventCount";
inline constexpr const char* kRatePromptRatedCurrentVersion = "kRatePromptRatedCurrentVersion";
inline constexpr const char* kRatePromptDeclinedToRate = "kRatePromptDeclinedToRate";
inline constexpr const char* kRatePromptDeclinedToRateVersion = "kRatePromptDeclinedToRateVersion";
inline constexpr const char* kRatePromptReminderRequestDate = "kRatePromptReminderRequestDate";

// The class-level settings, with their values before configuration.
struct RatePromptConfig {
  std::string appId;
  double daysUntilPrompt = 30;
  long usesUntilPrompt = 20;
  long significantEventsUntilPrompt = -1;
  double timeBeforeReminding = 1;
  bool debug = false;
  bool usesAnimation = true;
  bool openInAppStore = false;
  int statusBarStyle = 0;
  bool modalOpen = false;
};

class RatePrompt {
 public:
  enum class AlertButton : int { NoThanks = 0, Rate = 1, RemindLater = 2 };

  RatePrompt(std::shared_ptr<RateReachability> reachability, std::shared_ptr<RateAlertPresenter> presenter);
  ~RatePrompt();
  RatePrompt(const RatePrompt&) = delete;
  RatePrompt& operator=(const RatePrompt&) = delete;

  // Class-level settings.
  static void setAppId(const std::string& appId);
  static void setDaysUntilPrompt(double days);
  static void setUsesUntilPrompt(long uses);
  static void setSignificantEventsUntilPrompt(long events);
  static void setTimeBeforeReminding(double days);
  static void setDebug(bool debug);
  static void setUsesAnimation(bool animated);
  static void setOpenInAppStore(bool openInAppStore);
  static void setStatusBarStyle(int style);
  static void setModalOpen(bool open);
  // Handed to the shared instance as its delegate when it is made.
  static void setDelegate(std::weak_ptr<RatePromptDelegate> delegate);
  static RatePromptConfig config();
  static void setConfig(const RatePromptConfig& config);

  // The shared instance. Its reachability check and presenter are the
  // class-level ones (see `setServices`); unwired, it never shows the alert.
  static RatePrompt& sharedInstance();
  static void setServices(std::shared_ptr<RateReachability> reachability,
                          std::shared_ptr<RateAlertPresenter> presenter);

  // Class-level reports, served by the shared instance.
  static void appLaunched(bool canPromptForRating = true);
  static void appWillResignActive();
  static void appEnteredForeground(bool canPromptForRating);
  static void userDidSignificantEvent(bool canPromptForRating);
  static void showPrompt();
  static void rateApp();
  static void closeModal();

  // Instance reports: queued on this prompt's serial queue.
  void reportUse(bool canPromptForRating);
  void reportSignificantEvent(bool canPromptForRating);
  // Waits until every queued report has been counted.
  void drain();

  // Runs on the prompt's queue (or in tests directly).
  void incrementAndRate(bool canPromptForRating);
  void incrementSignificantEventAndRate(bool canPromptForRating);
  void incrementUseCount();
  void incrementSignificantEventCount();
  bool ratingConditionsHaveBeenMet() const;
  bool connectedToNetwork() const;

  bool userHasDeclinedToRate() const;
  bool userHasDeclinedToRateVersion() const;
  void setHasDeclinedToRateVersion(bool declined);
  bool userHasRatedCurrentVersion() const;

  // Main thread.
  void showRatingAlert();
  void hideRatingAlert();
  void alertViewDidDismiss(int buttonIndex);
  void rateAppNow();
  void closeModalNow();

  void setDelegateInstance(std::weak_ptr<RatePromptDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  enum class Count { Use, SignificantEvent };
  void increment(Count which);
  void incrementAndMaybeRate(Count which, bool canPrompt);
  std::string appName() const;
  double now() const;
  template <typename F>
  void tellDelegate(F f) {
    if (auto d = delegate_.lock()) f(*d);
  }

  std::shared_ptr<RateReachability> reachability_;
  std::shared_ptr<RateAlertPresenter> presenter_;
  std::weak_ptr<RatePromptDelegate> delegate_;
  std::unique_ptr<plat::SerialQueue> queue_;
  // Set while this prompt exists; queued alert calls check it.
  std::shared_ptr<RatePrompt*> alive_;
};

}  // namespace kit
