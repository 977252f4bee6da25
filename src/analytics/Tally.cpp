// The facade. Runs on the main thread; the lifecycle handlers arrive there
// through the notification centre.
#include "analytics/Tally.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "analytics/AnalyticsEvents.h"
#include "analytics/TallyAnalyticsEvents.h"
#include "analytics/TallyFileCache.h"
#include "analytics/TallyGlobalVariableStorage.h"
#include "analytics/TallyHeartBeater.h"
#include "analytics/TallyImpl.h"
#include "analytics/TallyLimits.h"
#include "analytics/TallyNetworkUtil.h"
#include "analytics/TallyPageViewDelegate.h"
#include "analytics/TallySession.h"
#include "analytics/TallyUtil.h"
#include "analytics/crash/TallyCrashReporter.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"

namespace analytics {

namespace {

// Held only around the startSession flag check and set, so two callers racing cannot both see the
// flag unset and both start.
std::mutex gTallyMutex;  // the class lock of the once-only start
// Handles of the four lifecycle observers that startSession registers; shutdown clears the list.
std::vector<plat::ObserverHandle>& lifecycleObservers() {
  // Allocated and never deleted, so the exit handlers never destroy the list; shutdown empties it
  // instead.
  static auto& observers = *new std::vector<plat::ObserverHandle>();
  return observers;
}

// Every setting the facade reads or writes goes through this shared storage, which shutdown cleans
// up last.
TallyGlobalVariableStorage& settings() { return TallyGlobalVariableStorage::sharedInstance(); }

// The agent once a session has been set up; null before.
std::shared_ptr<TallyImpl>& currentSessionSlot() {
  // Never deleted, like the observer list; read and written only under gSessionSlotMutex.
  static auto& slot = *new std::shared_ptr<TallyImpl>();
  return slot;
}
std::mutex gSessionSlotMutex;

// Returns a copy of the shared pointer, so a caller keeps the agent alive for its whole call even
// if shutdown resets the slot meanwhile.
std::shared_ptr<TallyImpl> currentSession() {
  std::lock_guard<std::mutex> lock(gSessionSlotMutex);
  return currentSessionSlot();
}

// An armed reporter's signal handlers use it until the process ends: it
// outlives the settings that hold it, even past `shutdown`.
std::vector<std::shared_ptr<TallyCrashReporter>>& armedReporters() {
  // A reporter is appended only after enableCrashReporter succeeds and is never removed, not even
  // by shutdown.
  static auto& reporters = *new std::vector<std::shared_ptr<TallyCrashReporter>>();
  return reporters;
}

plat::Date now() { return plat::Date{plat::RunLoop::main().clock().wallNow()}; }

// Writes only the key's length, so a 32-character key logs as <32 characters>.
std::string keyForLog(const std::string& key) { return plat::format("<%d characters>", int(key.size())); }

// Wraps a plain handler function in a notification callback and keeps the handle returned for it
// in lifecycleObservers.
void observe(const char* name, void (*handler)()) {
  auto& center = plat::NotificationCenter::defaultCenter();
  lifecycleObservers().emplace_back(center, center.addObserver(name, nullptr, [handler](const plat::Notification&) { handler(); }));
}

// Appends the value's string form: strings as they are, numbers and booleans by their description,
// and dates as whole milliseconds since 1970 (1.5 s gives "1500"); any other type adds nothing.
void addStrings(const plat::Value& value, std::vector<plat::Value>& out) {
  switch (value.type()) {
    case plat::Value::Type::String: out.emplace_back(value.asString()); break;
    case plat::Value::Type::Integer:
    case plat::Value::Type::Real:
    case plat::Value::Type::Bool: out.emplace_back(value.description()); break;
    case plat::Value::Type::Date:
      out.emplace_back(plat::format("%lld", static_cast<long long>(value.asDate().secondsSince1970 * 1000.0)));
      break;
    default: break;
  }
}

}  // namespace

void Tally::setAppVersion(const std::string& version) {
  TallyUtil::guard([&] {
    // Once a session exists the version is refused with only a warning, so it must be set before
    // startSession.
    if (currentSession()) {
      TallyUtil::log(1, "Tally: Please call setAppVersion before startSession.");
      return;
    }
    settings().setAppVersion(version);
    TallyUtil::log(2, "Tally: setAppVersion[%@]", version);
  });
}

void Tally::setLaunchOptions(const plat::Dictionary& options) {
  // The count taken before copying decides below whether either of the two known keys was added.
  auto before = settings().launchOptions();
  TallyUtil::log(2, "TallySession: Setting launchOptions [%@], count %lu ", plat::Value(before), before.size());
  // Copies one option, if present, as a one-element array under the target name; both calls below
  // keep the same name.
  auto one = [&](const char* from, const std::string& to) {
    auto it = options.find(from);
    if (it == options.end()) return;
    settings().addLaunchOption(to, plat::Value(plat::Array{it->second}));
  };
  one(plat::kApplicationLaunchOptionsURLKey, plat::kApplicationLaunchOptionsURLKey);
  one(plat::kApplicationLaunchOptionsSourceApplicationKey, plat::kApplicationLaunchOptionsSourceApplicationKey);
  // When the count did not change, neither known key was added, so every entry of the options is
  // parsed instead and stored as string arrays.
  if (settings().launchOptions().size() == before.size()) parsePropertyList(plat::Value(options));
  TallyUtil::log(3, "TallySession: END:Setting launchOptions [%@]", plat::Value(settings().launchOptions()));
}

// Accepts a dictionary, or an array whose dictionary items are each parsed; items of other types
// are skipped.
void Tally::parsePropertyList(const plat::Value& object) {
  if (object.isDictionary()) parseDictionary(object.asDictionary());
  else if (object.isArray())
    for (const auto& item : object.asArray())
      if (item.isDictionary()) parseDictionary(item.asDictionary());
}

void Tally::parseDictionary(const plat::Dictionary& dictionary) {
  // An array value contributes each convertible item and a scalar value itself; a key with nothing
  // convertible, such as an empty array or a nested dictionary, is not stored.
  for (const auto& [key, value] : dictionary) {
    std::vector<plat::Value> strings;
    if (value.isArray())
      for (const auto& item : value.asArray()) addStrings(item, strings);
    else
      addStrings(value, strings);
    if (!strings.empty()) settings().addLaunchOption(key, plat::Value(plat::Array(strings)));
  }
}

std::string Tally::getTallyAgentVersion() { return TallySession::getAgentVersionWithBuild(); }
void Tally::setLogLevel(int level) { TallyUtil::setLogLevel(level); }
// true maps to log level 2, false to level 1.
void Tally::setDebugLogEnabled(bool enabled) { TallyUtil::setLogLevel(enabled ? 2 : 1); }
int Tally::sessionContinueSeconds() { return settings().pauseSecondsBeforeStartingNewSession(); }
void Tally::setSessionContinueSeconds(int seconds) { settings().setPauseSecondsBeforeStartingNewSession(seconds); }
void Tally::setMaxSessionsSaved(int count) { TallySession::setMaxSessions(count); }

// The options go into settings first, so they are there when the session is created.
void Tally::startSession(const std::string& apiKey, const plat::Dictionary& options) {
  setLaunchOptions(options);
  startSession(apiKey);
}

void Tally::startSession(const std::string& apiKey) {
  TallyUtil::guard([&] {
    {
      // Scoped to the check and the set only; the rest of the start runs unlocked, since every
      // later caller already returns here.
      std::lock_guard<std::mutex> lock(gTallyMutex);
      if (settings().startSessionCalled()) {
        TallyUtil::log(1, "Tally: startSession has been called already. It should only be called once. Returning.");
        return;
      }
      TallyUtil::log(2, "Tally: startSession called for the first time");
      settings().setStartSessionCalled(true);
    }
    // The key is the application's secret: the trace gives its length only.
    TallyUtil::log(2, "Tally: Start session called with apiKey[%@]", keyForLog(apiKey));
    TallyUtil::log(1, "Tally: Starting session on Agent Version [%@] ", getTallyAgentVersion());
    // The reporter is armed before the key is checked, so crash reporting works even with an empty
    // key.
    if (settings().crashReportingEnabled()) {
      TallyUtil::log(2, "Tally: crash reporting enabled");
      std::shared_ptr<TallyCrashReporter> reporter = crash::TallyCrashReporter::withBundle(crash::TallyCrashReporterConfig(0, 3));
      settings().setTallyCrashReporter(reporter);
      // Only a successfully enabled reporter is kept in armedReporters, which outlives the
      // settings that also hold it.
      if (auto enabled = reporter->enableCrashReporter(); !enabled)
        TallyUtil::log(2, "Tally: Failed to initialize crash reporter: %@", enabled.error().localizedDescription());
      else
        armedReporters().push_back(reporter);
    }
    settings().setApiKey(apiKey);
    // A missing or empty key stops here: no observers, network monitor, heartbeat, file cache or
    // session are started.
    if (settings().apiKey().value_or("").empty()) {
      TallyUtil::log(1, "Tally: no API key; no session is recorded");
      return;
    }
    // Each handler is a static facade call; the observers are registered only once a key is known.
    observe(plat::kApplicationWillTerminateNotification, &Tally::endSession);
    observe(plat::kApplicationWillResignActiveNotification, &Tally::applicationWillResignActive);
    observe(plat::kApplicationWillEnterForegroundNotification, &Tally::applicationWillEnterForeground);
    observe(plat::kApplicationDidBecomeActiveNotification, &Tally::applicationDidBecomeActive);
    TallyNetworkUtil::initNetworkReachability();
    TallyHeartBeater::createAndStartInstance(1.0);
    // The file cache is keyed by the API key, which is known to be non-empty here.
    TallyFileCache::createInstanceWithApiKey(*settings().apiKey(), TallySession::kAgentVersion);
    // The session is created and sent before the event recorder below is installed, so the first
    // screen logs reach a live session.
    createAndSendSession();
    TallyUtil::cleanupStoredIdentifierForVendor();
    setAnalyticsEvents(std::make_shared<TallyAnalyticsEvents>());
    TallyUtil::log(2, "Tally: Finish starting session with apiKey[%@]", keyForLog(*settings().apiKey()));
  });
}

void Tally::createAndSendSession() {
  TallyUtil::guard([&] {
    auto impl = TallyImpl::instance();
    {
      std::lock_guard<std::mutex> lock(gSessionSlotMutex);
      // The slot is filled before the setters below run, because each of them reaches the agent
      // through currentSession() and would otherwise only update settings.
      currentSessionSlot() = impl;
    }
    impl->setupForApiKey(settings().apiKey());
    auto& s = settings();
    // Replays the stored settings into the new agent; setBackgroundSessionEnabled only rewrites
    // settings, and user ID and gender are replayed only when set.
    setSessionReportsOnCloseEnabled(s.sessionReportsOnCloseEnabled());
    setSessionReportsOnPauseEnabled(s.sessionReportsOnPauseEnabled());
    setBackgroundSessionEnabled(s.backgroundSessionEnabled());
    setEventLoggingEnabled(s.eventLoggingEnabled());
    setCrashReportingEnabled(s.crashReportingEnabled());
    setAge(s.age());
    if (auto id = s.userID()) setUserID(*id);
    if (auto gender = s.gender()) setGender(*gender);
    // Sending comes last, after the agent has received every replayed setting.
    impl->sendSessionsToServerForCreateSession();
  });
}

void Tally::applicationWillResignActive() {
  // With background sessions enabled, resigning active leaves the session running.
  if (!settings().backgroundSessionEnabled()) pauseSession();
}

void Tally::applicationWillEnterForeground() {
  TallyUtil::guard([] {
    // Without a session this does nothing.
    if (auto impl = currentSession()) impl->markSessionAsResuming();
  });
}

void Tally::applicationDidBecomeActive() {
  TallyUtil::guard([] {
    // With no stored pause time the elapsed time stays 0, so the existing session is resumed.
    int64_t elapsed = 0;
    if (auto paused = settings().pauseTime())
      elapsed = std::llround((now().secondsSince1970 - paused->secondsSince1970) * 1000.0);
    // Compared in milliseconds with 64-bit math: paused 40.2 s ago with 10 continue seconds gives
    // 40200 > 10000, so a new session replaces the old one; 9.5 s gives 9500 and resumes.
    if (elapsed > int64_t(settings().pauseSecondsBeforeStartingNewSession()) * 1000) {
      TallyUtil::log(3, "Tally: setSessionContinueSeconds exceeded. AutoIncrement is resetting");
      createAndSendSession();
    } else if (auto impl = currentSession()) {
      impl->resumeSession();
    }
  });
}

void Tally::endSession() {
  TallyUtil::guard([] {
    TallyUtil::log(3, "Tally: endSession called.");
    if (auto impl = currentSession()) impl->endSession();
  });
}

void Tally::pauseSession() {
  TallyUtil::guard([] {
    // The pause time is stored even without a session, for applicationDidBecomeActive to measure
    // against.
    settings().setPauseTime(now());
    if (auto impl = currentSession()) impl->pauseSession();
  });
}

void Tally::pauseBackgroundSession() {
  // Pauses only when the application is already in the background; in any other state nothing
  // happens.
  if (plat::Application::shared().applicationState() == plat::ApplicationState::Background) pauseSession();
}

void Tally::logEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters, bool timed) {
  TallyUtil::guard([&] {
    // Events logged before a session exists are dropped.
    if (auto impl = currentSession()) impl->recordEvent(name, parameters, timed);
  });
}

void Tally::endTimedEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters) {
  TallyUtil::guard([&] {
    if (auto impl = currentSession()) impl->endTimedEvent(name, parameters);
  });
}

namespace {
plat::Data liveReport() {
  // An empty Data means no report: crash reporting off, no reporter stored, or generation failed
  // (logged).
  if (!settings().crashReportingEnabled()) return {};
  auto reporter = settings().tallyCrashReporter();
  if (!reporter) return {};
  auto report = reporter->generateLiveReport();
  if (!report) {
    TallyUtil::log(2, "TallySession: Failed to generate crash report: %@", report.error().localizedDescription());
    return {};
  }
  return plat::Data(*report);
}
}  // namespace

void Tally::logError(const std::string& errorId, const std::string& message, const plat::Exception* exception) {
  TallyUtil::guard([&] {
    auto impl = currentSession();
    if (!impl) return;
    // Copies the exception into the optional when one is given and attaches a live crash report,
    // which may be empty.
    impl->recordError(errorId, message, exception ? std::optional(*exception) : std::nullopt, liveReport());
  });
}

void Tally::logError(const std::string& errorId, const std::string& message, const plat::Error* error) {
  TallyUtil::guard([&] {
    auto impl = currentSession();
    if (!impl) return;
    impl->recordError(errorId, message, error ? std::optional(*error) : std::nullopt, liveReport());
  });
}

void Tally::logAllPageViews(plat::ViewController& controller) {
  TallyUtil::guard([&] { TallyPageViewDelegate::createDelegateOnTarget(controller); });
}

void Tally::logPageView() {
  TallyUtil::guard([] {
    if (auto impl = currentSession()) impl->maybeIncrementPageView();
  });
}

void Tally::setLatitude(double latitude, double longitude, float horizontal, float vertical) {
  TallyUtil::guard([&] {
    // Stored in settings whether or not a session exists; altitude is always 0 and the timestamp
    // is the time of this call.
    settings().setLocation(plat::Value(plat::Dictionary{{"latitude", latitude},
                                                        {"longitude", longitude},
                                                        {"altitude", 0.0},
                                                        {"horizontalAccuracy", double(horizontal)},
                                                        {"verticalAccuracy", double(vertical)},
                                                        {"timestamp", plat::Value(now())}}));
    if (auto impl = currentSession()) impl->setLatitude(latitude, longitude, horizontal, vertical);
  });
}

void Tally::setUserID(const std::string& userID) {
  TallyUtil::guard([&] {
    // The live agent gets the ID first; settings keep it so createAndSendSession replays it into
    // every later session.
    if (auto impl = currentSession()) impl->setUserID(userID);
    settings().setUserID(userID);
    TallyUtil::log(2, "Tally: setUserID[%@]", userID);
  });
}

void Tally::setEventLoggingEnabled(bool enabled) {
  TallyUtil::guard([&] {
    settings().setEventLoggingEnabled(enabled);
    if (auto impl = currentSession()) impl->setEventLoggingEnabled(enabled);
  });
}

void Tally::setServerURL(const std::string& url) {
  TallyUtil::guard([&] { TallyNetworkUtil::setServerURL(url); });
}
void Tally::setAppCloudServerToStaging(bool staging) {
  TallyUtil::guard([&] { TallyNetworkUtil::setAppCloudServerToStaging(staging); });
}
void Tally::setSecureTransportEnabled(bool enabled) {
  TallyUtil::guard([&] { TallyNetworkUtil::setSecureTransportEnabled(enabled); });
}

void Tally::setCrashReportingEnabled(bool enabled) {
  // Forwards to a live agent and stores the flag, which also decides whether startSession arms a
  // reporter and whether liveReport produces one.
  if (auto impl = currentSession()) impl->setCrashReportingEnabled(enabled);
  settings().setCrashReportingEnabled(enabled);
}

void Tally::setSessionReportsOnCloseEnabled(bool enabled) {
  TallyUtil::guard([&] {
    settings().setSessionReportsOnCloseEnabled(enabled);
    if (auto impl = currentSession()) impl->setSessionReportsOnCloseEnabled(enabled);
  });
}

void Tally::setSessionReportsOnPauseEnabled(bool enabled) {
  TallyUtil::guard([&] {
    settings().setSessionReportsOnPauseEnabled(enabled);
    if (auto impl = currentSession()) impl->setSessionReportsOnPauseEnabled(enabled);
  });
}

void Tally::setBackgroundSessionEnabled(bool enabled) {
  TallyUtil::guard([&] {
    // Only stored: applicationWillResignActive reads it at each resign.
    settings().setBackgroundSessionEnabled(enabled);
    TallyUtil::log(2, "Tally: Background session enabled[%d]", enabled);
  });
}

void Tally::setGender(const std::string& gender) {
  TallyUtil::guard([&] {
    TallyUtil::log(2, "Tally: setGender[%@]", gender);
    if (auto impl = currentSession()) impl->setGenderAsString(gender);
    settings().setGender(gender);
  });
}

void Tally::setAge(int age) {
  TallyUtil::guard([&] {
    settings().setAge(age);
    if (auto impl = currentSession()) impl->setAgeInYears(age);
  });
}

void Tally::setPushToken(const std::string& token) {
  settings().setPushToken(token);
  // Forwards the value as stored, or an empty string if settings return none.
  if (auto impl = currentSession()) impl->setPushToken(settings().pushToken().value_or(""));
}

void Tally::setShowErrorInLogEnabled(bool enabled) { TallyUtil::setShowErrorInLogEnabled(enabled); }

// Asks TallyImpl whether an instance exists rather than reading the session slot.
bool Tally::isRunning() { return TallyImpl::exists(); }

void Tally::shutdown() {
  // The event recorder is removed and the lifecycle observers cleared before the agent is
  // released.
  setAnalyticsEvents(nullptr);
  lifecycleObservers().clear();
  {
    std::lock_guard<std::mutex> lock(gSessionSlotMutex);
    // With the slot empty every facade call drops its work; a caller already holding a copy keeps
    // the agent until it returns.
    currentSessionSlot().reset();
  }
  TallyImpl::cleanup();
  TallyHeartBeater::cleanup();
  TallyFileCache::cleanup();
  TallyNetworkUtil::cleanup();
  // Settings are cleaned last; armedReporters is left as it is, so armed reporters stay alive.
  TallyGlobalVariableStorage::cleanup();
}

}  // namespace analytics
