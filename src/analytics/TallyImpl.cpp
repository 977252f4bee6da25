/*
 * Holds the single agent object behind a lazily created shared pointer and funnels every session
 * operation onto the agent's serial queue. Setters and recorders copy their arguments into a
 * closure queued by forward, which runs it only if a live session exists when the closure
 * executes. Getters and endSession block on the queue with sync. setupForApiKey replaces the
 * session on the queue, so operations queued after it see the new record and those queued before
 * it see the old one. The constructor queues the data sender's setup first, and cleanup drains the
 * queue before tearing the sender down.
 */
#include "analytics/TallyImpl.h"

#include "analytics/TallyAutoIncrement.h"
#include "analytics/TallyDataSender.h"
#include "analytics/TallySession.h"
#include "analytics/TallyUtil.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SerialQueue.h"
#include "platform/ui/Application.h"

namespace analytics {

namespace {
std::mutex gImplMutex;
// Never destroyed by the exit handlers: the agent's teardown drains its
// queue, whose work uses the sender and the application. The program's
// shutdown order releases it (`cleanup`) while all is there.
std::shared_ptr<TallyImpl>& gImpl = *new std::shared_ptr<TallyImpl>();
}  // namespace

std::shared_ptr<TallyImpl> TallyImpl::instance() {
  std::lock_guard<std::mutex> lock(gImplMutex);
  // Creates the agent on the first call, and again after cleanup has released the previous one.
  if (!gImpl) gImpl = std::make_shared<TallyImpl>();
  return gImpl;
}

bool TallyImpl::exists() {
  std::lock_guard<std::mutex> lock(gImplMutex);
  return gImpl != nullptr;
}

// The pointer is moved out under the lock, so an instance() call made afterwards makes a fresh
// agent instead of returning this one. Draining before TallyDataSender::cleanup lets queued work
// that uses the sender finish first. The agent itself is destroyed when impl goes out of scope, if
// this was the last reference.
void TallyImpl::cleanup() {
  std::shared_ptr<TallyImpl> impl;
  {
    std::lock_guard<std::mutex> lock(gImplMutex);
    impl = std::move(gImpl);
  }
  if (!impl) return;
  impl->queue().drain();
  TallyDataSender::cleanup();
}

TallyImpl::TallyImpl() : queue_(std::make_unique<plat::SerialQueue>(kQueueLabel)) {
  plat::SerialQueue& q = *queue_;
  // Queued first, so every task later queued on this serial queue runs after the sender is set up.
  // Capturing the queue by reference relies on the destructor draining it before queue_ is freed.
  q.async([&q] { TallyDataSender::setupInstanceWithQueue(q); });
  backgroundSupported_ = plat::Application::shared().isMultitaskingSupported();
}

// Pending work is drained first, then the session is released on the queue itself, keeping
// session_ touched only there.
TallyImpl::~TallyImpl() {
  queue_->drain();
  queue_->sync([this] { session_.reset(); });
}

// The start time is taken on the calling thread, so it reflects the call rather than when the
// queue reaches the work. apiKey_ and startTime_ are recorded under mutex_.
void TallyImpl::setupForApiKey(const std::optional<std::string>& apiKey) {
  plat::Date start{plat::RunLoop::main().clock().wallNow()};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    apiKey_ = apiKey;
    startTime_ = start;
  }
  queue_->async([this, apiKey, start] {
    TallyAutoIncrement::instance().resetAll();
    std::shared_ptr<TallySession> next;
    // An empty key and an absent key are treated alike: the current session is archived and
    // session_ becomes null. Later forwards then do nothing, and getters return their fallbacks.
    bool keyed = apiKey && !apiKey->empty();
    if (session_) {
      session_->archiveSession();
      // With an existing session, the next one is derived from it; otherwise a fresh one is made
      // from the key.
      if (keyed) next = session_->sessionWithNewEventsWithApiKey(*apiKey, start);
    } else if (keyed) {
      next = TallySession::sessionWithApiKey(*apiKey, start);
    }
    session_ = std::move(next);
  });
}

// Only the recorded start time changes; the live session is not touched.
void TallyImpl::resetStartDate() {
  std::lock_guard<std::mutex> lock(mutex_);
  startTime_ = plat::Date{plat::RunLoop::main().clock().wallNow()};
}

// Returns the invalid identifier when multitasking is unsupported. unregisterBackgoundTask ignores
// that identifier, so the two calls can be paired unconditionally.
plat::BackgroundTaskIdentifier TallyImpl::registerBackgoundTask() {
  if (!backgroundSupported_) return plat::kInvalidBackgroundTask;
  return plat::Application::shared().beginBackgroundTask([] { TallyUtil::log(3, "expiration handler reached"); });
}

void TallyImpl::unregisterBackgoundTask(plat::BackgroundTaskIdentifier identifier) {
  if (identifier != plat::kInvalidBackgroundTask) plat::Application::shared().endBackgroundTask(identifier);
}

// Whether a session exists is checked when the closure runs, not at the call. A call made right
// after setupForApiKey therefore acts on the session that setup installs.
void TallyImpl::forward(std::function<void(TallySession&)> fn) {
  queue_->async([this, fn = std::move(fn)] {
    if (session_) fn(*session_);
  });
}

// Arguments are captured by value because the closure runs later on the queue, when the caller's
// references may be gone.
void TallyImpl::setLatitude(double latitude, double longitude, float horizontal, float vertical) {
  forward([=](TallySession& s) { s.setLatitude(latitude, longitude, horizontal, vertical); });
}
void TallyImpl::setEventLoggingEnabled(bool enabled) {
  forward([=](TallySession& s) { s.setEventLoggingEnabled(enabled); });
}
void TallyImpl::setUserID(const std::string& userID) {
  forward([=](TallySession& s) { s.setUserID(userID); });
}
void TallyImpl::setSessionReportsOnCloseEnabled(bool enabled) {
  forward([=](TallySession& s) { s.setSessionReportsOnCloseEnabled(enabled); });
}
void TallyImpl::setSessionReportsOnPauseEnabled(bool enabled) {
  forward([=](TallySession& s) { s.setSessionReportsOnPauseEnabled(enabled); });
}
void TallyImpl::setCrashReportingEnabled(bool enabled) {
  forward([=](TallySession& s) { s.setCrashReportingEnabled(enabled); });
}
void TallyImpl::maybeIncrementPageView() {
  forward([](TallySession& s) { s.maybeIncrementPageView(); });
}
void TallyImpl::setGenderAsString(const std::string& gender) {
  forward([=](TallySession& s) { s.setGenderAsString(gender); });
}
void TallyImpl::setAgeInYears(int age) {
  forward([=](TallySession& s) { s.setAgeInYears(age); });
}
void TallyImpl::setPushToken(const std::string& token) {
  TallyUtil::log(2, "TallySession: set pushToken [%@]", token);
  forward([=](TallySession& s) { s.setPushToken(token); });
}
void TallyImpl::recordEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters, bool timed) {
  forward([=](TallySession& s) { s.recordEvent(name, parameters, timed); });
}
void TallyImpl::endTimedEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters) {
  forward([=](TallySession& s) { s.endTimedEvent(name, parameters); });
}
// The optional exception is copied into the closure. The pointer passed on refers to that copy,
// and is null when no exception was given.
void TallyImpl::recordError(const std::string& errorId, const std::string& message,
                            std::optional<plat::Exception> exception, plat::Data liveReport) {
  forward([=](TallySession& s) { s.recordError(errorId, message, exception ? &*exception : nullptr, liveReport); });
}
void TallyImpl::recordError(const std::string& errorId, const std::string& message, std::optional<plat::Error> error,
                            plat::Data liveReport) {
  forward([=](TallySession& s) { s.recordError(errorId, message, error ? &*error : nullptr, liveReport); });
}
void TallyImpl::recordPurchaseItem(const plat::Value& item) {
  forward([=](TallySession& s) { s.recordPurchaseItem(item); });
}
void TallyImpl::markSessionAsResuming() {
  forward([](TallySession& s) { s.markSessionAsResuming(); });
}
void TallyImpl::resumeSession() {
  forward([](TallySession& s) { s.resumeSession(); });
}
void TallyImpl::sendSessionsToServerForCreateSession() {
  forward([](TallySession& s) { s.sendSessionsToServerForCreateSession(); });
}

void TallyImpl::pauseSession() {
  // The pause runs to its end even when the application moves to the
  // background right after resigning active.
  plat::BackgroundTaskIdentifier task = plat::kInvalidBackgroundTask;
  if (backgroundSupported_)
    task = plat::Application::shared().beginBackgroundTask(
        [] { TallyUtil::log(2, "Tally: Session suspend expiration handler reached"); });
  // The background task is ended on the queue only after pauseSession has run, so it covers the
  // queued work and not just this call.
  queue_->async([this, task] {
    if (session_) session_->pauseSession();
    if (task != plat::kInvalidBackgroundTask) plat::Application::shared().endBackgroundTask(task);
  });
}

// sync makes sure the session end has completed before this returns.
void TallyImpl::endSession() {
  queue_->sync([this] {
    if (session_) session_->endSession();
  });
}

// value is written inside the synchronous closure and read after sync returns, so no lock is
// needed around it. Without a session, fallback is returned untouched.
template <typename T, typename Fn>
T TallyImpl::read(T fallback, Fn fn) {
  T value = fallback;
  queue_->sync([&] {
    if (session_) value = fn(*session_);
  });
  return value;
}

double TallyImpl::latitude() { return read(0.0, [](TallySession& s) { return s.latitude(); }); }
double TallyImpl::longitude() { return read(0.0, [](TallySession& s) { return s.longitude(); }); }
double TallyImpl::accuracy() { return read(0.0, [](TallySession& s) { return double(s.accuracy()); }); }
// Without a live session, gender is -1, the other numeric getters return 0, and the date getters
// return none.
int TallyImpl::gender() { return read(-1, [](TallySession& s) { return s.gender(); }); }
std::optional<plat::Date> TallyImpl::age() {
  return read(std::optional<plat::Date>(), [](TallySession& s) { return s.age(); });
}
int64_t TallyImpl::pageViewCount() { return read(int64_t(0), [](TallySession& s) { return s.pageViewCount(); }); }
std::optional<plat::Date> TallyImpl::pauseTime() {
  return read(std::optional<plat::Date>(), [](TallySession& s) { return s.pauseTime(); });
}

}  // namespace analytics
