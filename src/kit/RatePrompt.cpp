/*
 * Keeps the rating prompt's counts in user defaults and decides when to ask for a rating.
 * Class-level settings, the delegate and the services live in one process-wide ClassState under a
 * mutex. The shared instance is built lazily from them. Use and event reports run on a private
 * serial queue, where each one bumps a count and, if the conditions are met and the network is
 * reachable, posts the alert to the main run loop. Callbacks that outlive a call capture alive_
 * rather than this, so they do nothing once the prompt is destroyed.
 */
#include "kit/RatePrompt.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SerialQueue.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"

namespace kit {

namespace {

// Converts the day-valued settings into the seconds returned by now().
constexpr double kSecondsPerDay = 86400.0;
constexpr const char* kTable = "RatePromptLocalizable";
// The store's review page; the product sheet does not exist here, so this is
// how a rating is offered.
constexpr const char* kReviewURLTemplate =
    "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=APP_ID";

// Every field is read and written under `mutex`. Reachability is never null here, because
// setServices substitutes a null object; the presenter may be null.
struct ClassState {
  std::mutex mutex;
  RatePromptConfig config;
  std::weak_ptr<RatePromptDelegate> delegate;
  std::shared_ptr<RateReachability> reachability = std::make_shared<NullRateReachability>();
  std::shared_ptr<RateAlertPresenter> presenter;
  std::unique_ptr<RatePrompt> shared;
  plat::ObserverHandle resignObserver;
};

ClassState& state() {
  // Initialisation of a function-local static is thread-safe, so concurrent first calls all get
  // the same object.
  static ClassState* s = new ClassState;  // lives for the process, as the class's settings did
  return *s;
}

// The lock is held while `f` runs, and std::mutex is not recursive, so `f` must not call config()
// or editConfig.
template <typename F>
void editConfig(F f) {
  std::lock_guard<std::mutex> lock(state().mutex);
  f(state().config);
}

std::string bundleString(const char* key) {
  return plat::Bundle::main().objectForInfoDictionaryKey(key).asString();
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so a replacement that contains `from` is not
  // scanned again.
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
  return s;
}

}  // namespace

// alive_ is a shared box holding this; posted callbacks keep copies of it and check it before use.
RatePrompt::RatePrompt(std::shared_ptr<RateReachability> reachability, std::shared_ptr<RateAlertPresenter> presenter)
    : reachability_(std::move(reachability)),
      presenter_(std::move(presenter)),
      queue_(std::make_unique<plat::SerialQueue>("RatePrompt")),
      alive_(std::make_shared<RatePrompt*>(this)) {}

// Queued tasks capture a raw this, so the queue must finish them before the box is cleared and the
// members go away.
RatePrompt::~RatePrompt() {
  queue_.reset();  // finishes queued counts first
  *alive_ = nullptr;
}

// ---- class-level settings ---------------------------------------------------

void RatePrompt::setAppId(const std::string& appId) { editConfig([&](auto& c) { c.appId = appId; }); }
// Each setter only edits the shared config; the instance reads it afresh through config() at each
// use, so changes apply to the next report.
void RatePrompt::setDaysUntilPrompt(double days) { editConfig([&](auto& c) { c.daysUntilPrompt = days; }); }
void RatePrompt::setUsesUntilPrompt(long uses) { editConfig([&](auto& c) { c.usesUntilPrompt = uses; }); }
void RatePrompt::setSignificantEventsUntilPrompt(long events) {
  editConfig([&](auto& c) { c.significantEventsUntilPrompt = events; });
}
void RatePrompt::setTimeBeforeReminding(double days) { editConfig([&](auto& c) { c.timeBeforeReminding = days; }); }
void RatePrompt::setDebug(bool debug) { editConfig([&](auto& c) { c.debug = debug; }); }
void RatePrompt::setUsesAnimation(bool animated) { editConfig([&](auto& c) { c.usesAnimation = animated; }); }
void RatePrompt::setOpenInAppStore(bool open) { editConfig([&](auto& c) { c.openInAppStore = open; }); }
void RatePrompt::setStatusBarStyle(int style) { editConfig([&](auto& c) { c.statusBarStyle = style; }); }
void RatePrompt::setModalOpen(bool open) { editConfig([&](auto& c) { c.modalOpen = open; }); }

// The shared instance copies the delegate only when it is created, so this must be called before
// the first sharedInstance().
void RatePrompt::setDelegate(std::weak_ptr<RatePromptDelegate> delegate) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().delegate = std::move(delegate);
}

RatePromptConfig RatePrompt::config() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().config;
}

void RatePrompt::setConfig(const RatePromptConfig& config) { editConfig([&](auto& c) { c = config; }); }

// Unlike the delegate, services also reach an instance that already exists. With a null presenter
// the alert and the opening of the review page are skipped.
void RatePrompt::setServices(std::shared_ptr<RateReachability> reachability,
                             std::shared_ptr<RateAlertPresenter> presenter) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().reachability = reachability ? std::move(reachability) : std::make_shared<NullRateReachability>();
  state().presenter = std::move(presenter);
  if (state().shared) {
    state().shared->reachability_ = state().reachability;
    state().shared->presenter_ = state().presenter;
  }
}

// Creation and the single resign-active subscription happen under the lock. The observer's
// callback runs later, when this call has released it.
RatePrompt& RatePrompt::sharedInstance() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.shared) {
    s.shared = std::make_unique<RatePrompt>(s.reachability, s.presenter);
    s.shared->delegate_ = s.delegate;
    auto& center = plat::NotificationCenter::defaultCenter();
    s.resignObserver = plat::ObserverHandle(
        center, center.addObserver(plat::kApplicationWillResignActiveNotification, nullptr,
                                   [](const plat::Notification&) { RatePrompt::appWillResignActive(); }));
  }
  return *s.shared;
}

// ---- reports ----------------------------------------------------------------

void RatePrompt::appLaunched(bool canPrompt) { sharedInstance().reportUse(canPrompt); }
// Coming back to the foreground counts as a use, just as a launch does.
void RatePrompt::appEnteredForeground(bool canPrompt) { sharedInstance().reportUse(canPrompt); }
void RatePrompt::userDidSignificantEvent(bool canPrompt) { sharedInstance().reportSignificantEvent(canPrompt); }

void RatePrompt::appWillResignActive() {
  if (config().debug) plat::Log::write("RATEPROMPT appWillResignActive");
  sharedInstance().hideRatingAlert();
}

// Skips the usage thresholds; only the network, an earlier decline and a rating of this version
// stop the alert. This check uses the plain declined flag, not the per-version one.
void RatePrompt::showPrompt() {
  auto& p = sharedInstance();
  if (p.connectedToNetwork() && !(p.userHasDeclinedToRate() || p.userHasRatedCurrentVersion())) p.showRatingAlert();
}

void RatePrompt::rateApp() { sharedInstance().rateAppNow(); }
void RatePrompt::closeModal() { sharedInstance().closeModalNow(); }

// The serial queue applies reports one at a time in arrival order, off the caller's thread,
// because each one reads, increments and writes user defaults.
void RatePrompt::reportUse(bool canPrompt) {
  queue_->async([this, canPrompt] { incrementAndRate(canPrompt); });
}

void RatePrompt::reportSignificantEvent(bool canPrompt) {
  queue_->async([this, canPrompt] { incrementSignificantEventAndRate(canPrompt); });
}

// Blocks until every queued report has run.
void RatePrompt::drain() { queue_->drain(); }

void RatePrompt::incrementAndRate(bool canPrompt) { incrementAndMaybeRate(Count::Use, canPrompt); }
void RatePrompt::incrementSignificantEventAndRate(bool canPrompt) {
  incrementAndMaybeRate(Count::SignificantEvent, canPrompt);
}

// Runs on the queue; the alert is posted to the main run loop because the presenter is main-thread
// only.
void RatePrompt::incrementAndMaybeRate(Count which, bool canPrompt) {
  increment(which);
  if (canPrompt && ratingConditionsHaveBeenMet() && connectedToNetwork()) {
    plat::RunLoop::main().post([alive = alive_] {
      if (*alive) (*alive)->showRatingAlert();
    });
  }
}

void RatePrompt::incrementUseCount() { increment(Count::Use); }
void RatePrompt::incrementSignificantEventCount() { increment(Count::SignificantEvent); }

// The first call ever records the current build as the tracked one.
void RatePrompt::increment(Count which) {
  auto& d = plat::UserDefaults::standard();
  const bool debug = config().debug;
  const std::string version = bundleString("CFBundleVersion");
  if (!d.stringForKey(kRatePromptCurrentVersion)) d.setObject(version, kRatePromptCurrentVersion);
  std::string tracked = d.stringForKey(kRatePromptCurrentVersion).value_or("");
  if (debug) plat::logf("RATEPROMPT Tracking version: %@", tracked);

  if (tracked == version) {
    // Also stamps a first-use date that a version change left at 0 after starting on a significant
    // event.
    if (d.doubleForKey(kRatePromptFirstUseDate) == 0) d.setDouble(now(), kRatePromptFirstUseDate);
    if (which == Count::Use) {
      int64_t n = d.integerForKey(kRatePromptUseCount) + 1;
      d.setInteger(n, kRatePromptUseCount);
      if (debug) plat::logf("RATEPROMPT Use count: %d", n);
    } else {
      int64_t n = d.integerForKey(kRatePromptSignificantEventCount) + 1;
      d.setInteger(n, kRatePromptSignificantEventCount);
      if (debug) plat::logf("RATEPROMPT Significant event count: %d", n);
    }
  } else {
    // A new version starts counting afresh.
    const bool use = which == Count::Use;
    d.setObject(version, kRatePromptCurrentVersion);
    // The report that starts the new version counts as 1 toward its own kind and 0 toward the
    // other.
    d.setDouble(use ? now() : 0, kRatePromptFirstUseDate);
    d.setInteger(use ? 1 : 0, kRatePromptUseCount);
    d.setInteger(use ? 0 : 1, kRatePromptSignificantEventCount);
    d.setBool(false, kRatePromptRatedCurrentVersion);
    setHasDeclinedToRateVersion(false);
    d.setDouble(0, kRatePromptReminderRequestDate);
  }
  // Persists the counts at once, so that a crash does not lose them.
  d.synchronize();
}

// ---- conditions -------------------------------------------------------------

bool RatePrompt::ratingConditionsHaveBeenMet() const {
  // Uses must exceed usesUntilPrompt, while events need only reach their threshold: with
  // usesUntilPrompt 20, the 21st use is the first that can prompt.
  const RatePromptConfig c = config();
  if (c.debug) return true;
  auto& d = plat::UserDefaults::standard();
  const double t = now();
  // The day-valued thresholds are compared in seconds: 3 days means 259200 s since the first use.
  if (t - d.doubleForKey(kRatePromptFirstUseDate) < c.daysUntilPrompt * kSecondsPerDay) return false;
  if (d.integerForKey(kRatePromptUseCount) <= c.usesUntilPrompt) return false;
  if (d.integerForKey(kRatePromptSignificantEventCount) < c.significantEventsUntilPrompt) return false;
  if (userHasDeclinedToRateVersion() || userHasRatedCurrentVersion()) return false;
  // Remind later stamps this date in alertViewDidDismiss, so the wait starts from the moment that
  // button was pressed.
  if (t - d.doubleForKey(kRatePromptReminderRequestDate) < c.timeBeforeReminding * kSecondsPerDay) return false;
  return true;
}

// Missing flags count as offline. A transient connection is enough on its own.
bool RatePrompt::connectedToNetwork() const {
  std::optional<RateReachabilityFlags> flags = reachability_ ? reachability_->flags() : std::nullopt;
  if (!flags) {
    plat::Log::write("Error. Could not recover network reachability flags");
    return false;
  }
  return (flags->reachable && !flags->connectionRequired) || flags->transientConnection;
}

bool RatePrompt::userHasDeclinedToRate() const {
  return plat::UserDefaults::standard().boolForKey(kRatePromptDeclinedToRate);
}

// The decline is kept against the short version string, while counting follows CFBundleVersion. A
// new build still resets it through the version-change branch of increment.
bool RatePrompt::userHasDeclinedToRateVersion() const {
  auto declined = plat::UserDefaults::standard().stringForKey(kRatePromptDeclinedToRateVersion);
  return declined && *declined == bundleString("CFBundleShortVersionString");
}

void RatePrompt::setHasDeclinedToRateVersion(bool declined) {
  plat::UserDefaults::standard().setObject(declined ? bundleString("CFBundleShortVersionString") : std::string(),
                                           kRatePromptDeclinedToRateVersion);
}

bool RatePrompt::userHasRatedCurrentVersion() const {
  return plat::UserDefaults::standard().boolForKey(kRatePromptRatedCurrentVersion);
}

// ---- alert (main thread) ----------------------------------------------------

std::string RatePrompt::appName() const {
  // Falls back to the bundle name when the display name is empty.
  std::string name = bundleString("CFBundleDisplayName");
  return name.empty() ? bundleString("CFBundleName") : name;
}

// Wall-clock seconds from the main run loop's clock; the stored dates use the same scale.
double RatePrompt::now() const { return plat::RunLoop::main().clock().wallNow(); }

// Main thread only. The button list order must match the AlertButton values that
// alertViewDidDismiss switches on. The delegate is told only once the alert has actually been
// handed to a presenter.
void RatePrompt::showRatingAlert() {
  auto& bundle = plat::Bundle::main();
  const std::string name = appName();
  auto text = [&](const char* key) { return bundle.localizedString(key, "", kTable); };
  if (!presenter_) return;
  presenter_->showAlert(
      plat::format(text("Rate %@"), name),
      plat::format(text("If you enjoy using %@, would you mind taking a moment to rate it? It won't take more than a "
                        "minute. Thanks for your support!"),
                   name),
      {text("No, Thanks"), plat::format(text("Rate %@"), name), text("Remind me later")},
      [alive = alive_](int index) {
        if (*alive) (*alive)->alertViewDidDismiss(index);
      });
  tellDelegate([&](RatePromptDelegate& d) { d.ratePromptDidDisplayAlert(*this); });
}

// Passes −1, the presenter's closed-by-code index, without animation, because the app is leaving
// the foreground.
void RatePrompt::hideRatingAlert() {
  if (!presenter_ || !presenter_->isAlertVisible()) return;
  if (config().debug) plat::Log::write("RATEPROMPT Hiding Alert");
  presenter_->dismissAlert(-1, false);
}

// Each choice is stored and synchronised before the delegate hears of it. Any other index records
// nothing.
void RatePrompt::alertViewDidDismiss(int buttonIndex) {
  auto& d = plat::UserDefaults::standard();
  switch (buttonIndex) {
    case int(AlertButton::NoThanks):
      setHasDeclinedToRateVersion(true);
      d.synchronize();
      tellDelegate([&](RatePromptDelegate& dl) { dl.ratePromptDidDeclineToRate(*this); });
      break;
    case int(AlertButton::Rate):
      rateAppNow();
      tellDelegate([&](RatePromptDelegate& dl) { dl.ratePromptDidOptToRate(*this); });
      break;
    case int(AlertButton::RemindLater):
      d.setDouble(now(), kRatePromptReminderRequestDate);
      d.synchronize();
      tellDelegate([&](RatePromptDelegate& dl) { dl.ratePromptDidOptToRemindLater(*this); });
      break;
    default:
      break;
  }
}

// The version is marked rated before the page is opened; openURL's result is ignored, so a failed
// open still stops further prompts for this version.
void RatePrompt::rateAppNow() {
  auto& d = plat::UserDefaults::standard();
  d.setBool(true, kRatePromptRatedCurrentVersion);
  d.synchronize();
  // There is no in-app product sheet on this platform: the review page is
  // opened instead.
  std::string url = replaceAll(kReviewURLTemplate, "APP_ID", config().appId);
  if (presenter_) presenter_->openURL(url);
}

// `c` is a copy taken before the edit, so the delegate receives the animation setting as it was
// when the modal was open. The check and the edit take the lock separately.
void RatePrompt::closeModalNow() {
  RatePromptConfig c = config();
  if (!c.modalOpen) return;
  // Closing also puts statusBarStyle back to 0.
  editConfig([](auto& cfg) {
    cfg.modalOpen = false;
    cfg.statusBarStyle = 0;
  });
  tellDelegate([&](RatePromptDelegate& d) { d.ratePromptDidDismissModalView(*this, c.usesAnimation); });
}

}  // namespace kit
