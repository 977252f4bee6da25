// The session record. Runs on the agent queue; "now" is the main run loop's
// wall clock, so tests move it by hand.
#include "analytics/TallySession.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "analytics/TallyArchive.h"
#include "analytics/TallyAutoIncrement.h"
#include "analytics/TallyDataSender.h"
#include "analytics/TallyError.h"
#include "analytics/TallyEvent.h"
#include "analytics/TallyGlobalVariableStorage.h"
#include "analytics/TallyKeychainWrapper.h"
#include "analytics/TallyLimits.h"
#include "analytics/TallyNetworkUtil.h"
#include "analytics/TallyReport.h"
#include "analytics/TallyUtil.h"
#include "analytics/crash/TallyCrashReporter.h"
#include "analytics/detail/ArchiveFields.h"
#include "platform/core/CalendarTime.h"
#include "platform/core/Digest.h"
#include "platform/core/RunLoop.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Locale.h"

namespace analytics {

namespace {

// Keychain key of the first-run date, read and rewritten by initialTimestamp.
constexpr const char* kTimestampKey = "TallySessionTimestampKey";

plat::Date sessionNow() { return plat::Date{plat::RunLoop::main().clock().wallNow()}; }
// Events and errors are given this clock directly, so their times and the session's own times come
// from the same source.
const plat::Clock& sessionClock() { return plat::RunLoop::main().clock(); }

int64_t millisBetween(const plat::Date& from, const plat::Date& to) {
  // Rounds to the nearest millisecond, unlike the encoder's truncation. Example: 0.0016 s apart
  // gives 2 ms.
  return static_cast<int64_t>(std::llround((to.secondsSince1970 - from.secondsSince1970) * 1000.0));
}

uint32_t saturated32(int64_t v) {
  // Fits 64-bit counters into the report's 32-bit fields. Negative values become 0, and anything
  // above 4294967295 becomes 4294967295.
  return v < 0 ? 0u : v > int64_t(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max() : uint32_t(v);
}

int fileHash() {
  auto key = TallyGlobalVariableStorage::sharedInstance().apiKey();
  // Hashes the API key so that each key has its own files. Sessions with no key stored all share
  // one hash.
  return static_cast<int>(TallyUtil::stringHash(key.value_or("")));
}

bool writeArchive(const plat::Value& object, const std::string& path) {
  // Archives the object, writes the whole file atomically and then marks it as excluded from
  // backup. Any failure goes to handleException and returns false before the mark is set.
  auto bytes = TallyArchive::archivedData(object);
  if (!bytes) {
    TallyUtil::handleException(bytes.error());
    return false;
  }
  if (auto written = plat::writeFileAtomically(path, *bytes); !written.ok()) {
    TallyUtil::handleException(written.error());
    return false;
  }
  TallyUtil::addSkipBackupAttributeToItemAtURL(path);
  return true;
}

std::shared_ptr<TallyCrashReporter> crashReporter() {
  return TallyGlobalVariableStorage::sharedInstance().tallyCrashReporter();
}

plat::Value eventList(const std::vector<std::shared_ptr<TallyEvent>>& events) {
  plat::Array list;
  for (const auto& e : events) list.push_back(e->archive());
  return plat::Value(std::move(list));
}

std::vector<std::shared_ptr<TallyEvent>> eventsFrom(const plat::Value& list, detail::ArchiveFields& fields,
                                                    const std::string& key) {
  std::vector<std::shared_ptr<TallyEvent>> events;
  // An event that does not read back is recorded as a failure in fields and skipped, so the other
  // events still load. fromArchive checks fields at the end.
  for (const auto& item : list.asArray()) {
    auto event = TallyEvent::fromArchive(item);
    if (!event) {
      fields.fail(key, "holds an event that does not read back");
      continue;
    }
    events.push_back(*event);
  }
  return events;
}

}  // namespace

std::string TallySession::getAgentVersionWithBuild() {
  return plat::format("Tally_iOS_%d_%d.%d.%d%s%s", 123, 4, 3, 2, "", "");
}

// --- Files ---------------------------------------------------------------

std::string TallySession::sessionsFilePath() {
  // The stored-sessions and current-session paths differ only in their prefix. Both include the
  // key hash, so a different API key uses different files.
  return plat::format("%@/.tallyStored%d_%@.archive", TallyUtil::filePathDirectory(), fileHash(), kAgentVersion);
}

std::string TallySession::currentSessionFilePath() {
  return plat::format("%@/.tallyCurrent%d_%@.archive", TallyUtil::filePathDirectory(), fileHash(), kAgentVersion);
}

std::string TallySession::initialTimestampFilePath() {
  // The name carries no agent version, so the first-run date keeps its path across agent versions.
  return plat::format("%@/.initialTimestamp%d.archive", TallyUtil::filePathDirectory(), fileHash());
}

std::string TallySession::oldInitialTimestampFilePathUptilAgentVersion109() {
  return plat::format("%@/.initialTimestamp%d.archive", TallyUtil::oldFilePathDirectoryUptilAgentVersion109(),
                      fileHash());
}

// The result of unlink is ignored, so a missing file is not an error here.
void TallySession::removeCurrentSessionFile() { ::unlink(currentSessionFilePath().c_str()); }

// Truncates toward zero at three decimals. Example: 52.51789 becomes 52.517, and -0.0019 becomes
// -0.001.
double TallySession::reduceLocationPrecision(double value) { return std::trunc(value * 1000.0) / 1000.0; }

std::vector<Bytes> TallySession::savedSessions() {
  std::vector<Bytes> sessions;
  auto archive = TallyUtil::safeUnarchiveObjectWithFile(sessionsFilePath());
  if (!archive) return sessions;
  // Entries that are not byte data are skipped. A missing or unreadable file gives an empty list.
  for (const auto& item : archive->asArray())
    if (item.isData()) sessions.push_back(item.asData().bytes);
  return sessions;
}

bool TallySession::setSavedSessions(const std::vector<Bytes>& sessions) {
  plat::Array list;
  for (const auto& entry : sessions) list.push_back(plat::Value(plat::Data(entry)));
  return writeArchive(plat::Value(std::move(list)), sessionsFilePath());
}

void TallySession::removeOldSessionsIfNecessary(std::vector<Bytes>& sessions) {
  // A negative limit is treated as 0, which drops every saved session.
  size_t max = static_cast<size_t>(std::max(0, TallyLimits::maxSessionsSaved()));
  if (sessions.size() <= max) return;
  TallyUtil::log(2, "TallySession: Max sessions allowed[%d] exceeded", int(max));
  TallyUtil::log(2, "TallySession: Removing [%lu] sessions from saved sessions", sessions.size() - max);
  // Removes entries from the front, which holds the oldest because new entries are appended.
  // Example: a limit of 10 with 12 saved removes the first 2.
  sessions.erase(sessions.begin(), sessions.begin() + static_cast<std::ptrdiff_t>(sessions.size() - max));
}

void TallySession::setMaxSessions(int count) { TallyLimits::setMaxSessionsSaved(count); }

void TallySession::addToSavedSessions(TallySession& session) {
  auto entry = session.data();
  // A session that cannot be encoded is not saved at all.
  if (!entry) return;
  TallyUtil::log(2, "TallySession: Add session with startTime[%@] to saved sessions", plat::Value(session.startTime_));
  auto sessions = savedSessions();
  sessions.push_back(std::move(*entry));
  removeOldSessionsIfNecessary(sessions);
  // Reads, appends, trims and rewrites the whole list; the result of the write is ignored.
  setSavedSessions(sessions);
}

// --- Start ---------------------------------------------------------------

std::shared_ptr<TallySession> TallySession::sessionWithApiKey(const std::string& apiKey, const plat::Date& startTime) {
  auto& settings = TallyGlobalVariableStorage::sharedInstance();
  std::optional<plat::Data> collected;
  std::shared_ptr<TallySession> former;
  // endSession, archiveSession, a stored pause report and this method all remove the
  // current-session file. A file found here is therefore decoded and saved as a former session
  // rather than dropped.
  if (auto archive = TallyUtil::safeUnarchiveObjectWithFile(currentSessionFilePath())) {
    if (auto decoded = fromArchive(*archive)) former = *decoded;
    else TallyUtil::handleException(decoded.error());
  }
  if (former) {
    auto reporter = crashReporter();
    // A pending crash is given to the former session only when crash reporting is on and a
    // reporter has a pending report.
    if (settings.crashReportingEnabled() && reporter && reporter->hasPendingCrashReport()) {
      auto crash = reporter->loadPendingCrashReportData();
      if (!crash) {
        TallyUtil::log(2, "TallySession: Could not load crash report data: %@", crash.error().localizedDescription());
        // The former session is marked as crashed even when the crash bytes cannot be loaded.
        former->crashed_ = true;
      } else {
        // The SHA-1 digest identifies the crash from one run to the next, so the same pending
        // report is not attached twice.
        plat::Data digest(plat::sha1(*crash));
        if (former->collectedCrashDigest_ == digest) {
          // The run that collected this crash stored it and died before the
          // purge: it travels already, it is not attached again.
          if (auto purged = reporter->purgePendingCrashReport(); !purged) TallyUtil::handleException(purged.error());
        } else {
          former->crashed_ = true;
          former->crashReportData_ = plat::Data(*crash);
          // The digest is kept so the new session can purge the report once a report carrying it
          // is stored.
          collected = digest;
        }
      }
    }
    TallyUtil::log(2, "TallySession: Add crashed former session");
    // The former session is saved whether or not a crash was found.
    addToSavedSessions(*former);
  }
  // Removed before the new session writes its own file in resetSessionData.
  removeCurrentSessionFile();
  auto session = std::shared_ptr<TallySession>(new TallySession());
  session->apiKey_ = apiKey;
  session->appVersion_ = settings.appVersion();
  session->startTime_ = startTime;
  // With nothing newly collected, the former session's digest carries over, so a later restart
  // still recognises the same crash.
  session->collectedCrashDigest_ = collected ? collected : (former ? former->collectedCrashDigest_ : std::nullopt);
  // This session purges only a crash collected in this call, later, in purgeCollectedCrashReport.
  session->crashPurgePending_ = collected.has_value();
  TallyUtil::log(2, "TallySession: Created active session with API[%@]",
                 plat::format("<%d characters>", int(apiKey.size())));
  // resetSessionData also writes this session's first current-session file.
  session->resetSessionData();
  return session;
}

TallySession::TallySession(std::string apiKey, std::string appVersion, const plat::Date& startDate)
    : apiKey_(std::move(apiKey)), appVersion_(std::move(appVersion)), startTime_(startDate) {
  TallyUtil::log(2, "TallySession: Initialized session from scratch with startTime[%@]", plat::Value(startDate));
  resetSessionData();
}

void TallySession::resetSessionData() {
  endTime_.reset();
  totalPauseIntervalMillis_ = 0;
  sessionParams_.clear();
  eventCounts_.clear();
  pendingEventLog_.clear();
  eventLog_.clear();
  eventLogComplete_ = true;
  errors_.clear();
  purchaseItems_.clear();
  latitude_ = longitude_ = 0;
  accuracy_ = 0;
  crashed_ = false;
  gender_ = -1;
  age_.reset();
  pushToken_.reset();
  pageViewCount_ = 0;
  auto locale = plat::Locale::current();
  locale_ = locale.identifier();
  timeZone_ = locale.timeZoneName();
  // Start-phase parameters. finishSession later adds the .end keys and overwrites the keys both
  // phases share.
  sessionParams_ = getSessionParametersAtPhase(0);
  saveToDisk();
}

std::shared_ptr<TallySession> TallySession::sessionWithNewEventsWithApiKey(const std::string& apiKey,
                                                                           const plat::Date& startTime) {
  auto next = std::make_shared<TallySession>(apiKey, TallyGlobalVariableStorage::sharedInstance().appVersion(), startTime);
  // The crash digest passes on to the next session, but crashPurgePending_ does not.
  next->collectedCrashDigest_ = collectedCrashDigest_;
  for (auto& event : pendingEventLog_) {
    event->updateID();
    // Moves the new start back as needed, so it never lies after the start of any event carried
    // over.
    if (event->started().secondsSince1970 < next->startTime_.secondsSince1970) next->startTime_ = event->started();
    // Going through putEventIntoLog means the per-name and per-session limits apply again to the
    // carried events.
    next->putEventIntoLog(event);
  }
  pendingEventLog_.clear();
  next->saveToDisk();
  return next;
}

void TallySession::saveToDisk() { writeArchive(archive(), currentSessionFilePath()); }

// --- Archive -------------------------------------------------------------

plat::Value TallySession::archive() {
  // Writing always stores version 2; fromArchive accepts 2, or 0 when the field is absent.
  serializationVersion_ = 2;
  plat::Dictionary a;
  a["serializationVersion"] = 2;
  a["startTime"] = plat::Value(startTime_);
  if (endTime_) a["endTime"] = plat::Value(*endTime_);
  if (pauseTime_) a["pauseTime"] = plat::Value(*pauseTime_);
  a["pauseIntervalMillis"] = plat::Value(static_cast<long long>(totalPauseIntervalMillis_));
  plat::Dictionary params, counts;
  for (const auto& [k, v] : sessionParams_) params[k] = plat::Value(v);
  for (const auto& [k, v] : eventCounts_) counts[k] = plat::Value(static_cast<long long>(v));
  a["sessionParams"] = plat::Value(std::move(params));
  a["eventCounts"] = plat::Value(std::move(counts));
  a["pendingEventLog"] = eventList(pendingEventLog_);
  a["eventLog"] = eventList(eventLog_);
  a["eventLogComplete"] = eventLogComplete_;
  plat::Array errors;
  for (const auto& e : errors_) errors.push_back(e->archive());
  a["errors"] = plat::Value(std::move(errors));
  a["totalErrorCount"] = plat::Value(static_cast<long long>(totalErrorCount_));
  a["purchaseItems"] = plat::Value(purchaseItems_);
  a["latitude"] = latitude_;
  a["longitude"] = longitude_;
  a["accuracy"] = double(accuracy_);
  a["crashed"] = crashed_;
  if (crashReportData_) a["crashReportData"] = plat::Value(*crashReportData_);
  a["apiKey"] = plat::Value(apiKey_);
  a["appVersion"] = plat::Value(appVersion_);
  if (userID_) a["userID"] = plat::Value(*userID_);
  a["pageViewCount"] = plat::Value(static_cast<long long>(pageViewCount_));
  a["locale"] = plat::Value(locale_);
  a["timeZone"] = plat::Value(timeZone_);
  if (age_) a["age"] = plat::Value(*age_);
  a["gender"] = gender_;
  if (pushToken_) a["pushToken"] = plat::Value(*pushToken_);
  if (collectedCrashDigest_) a["collectedCrashDigest"] = plat::Value(*collectedCrashDigest_);
  return plat::Value(std::move(a));
}

plat::Result<std::shared_ptr<TallySession>> TallySession::fromArchive(const plat::Value& archive) {
  detail::ArchiveFields f(archive, "TallySession");
  auto s = std::shared_ptr<TallySession>(new TallySession());
  // An archive without the field reads as version 0. Any value other than 0 or 2 is recorded as a
  // failure.
  int64_t version = archive.contains("serializationVersion") ? f.int64("serializationVersion") : 0;
  if (version != 0 && version != 2) f.fail("serializationVersion", "is not a version this client reads");
  s->startTime_ = f.date("startTime");
  s->endTime_ = f.optionalDate("endTime");
  s->pauseTime_ = f.optionalDate("pauseTime");
  s->totalPauseIntervalMillis_ = f.int64("pauseIntervalMillis");
  for (const auto& [k, v] : f.optionalDictionary("sessionParams").value_or(plat::Dictionary{}))
    s->sessionParams_[k] = v.asString();
  for (const auto& [k, v] : f.optionalDictionary("eventCounts").value_or(plat::Dictionary{})) s->eventCounts_[k] = v.asInt();
  s->pendingEventLog_ = eventsFrom(archive["pendingEventLog"], f, "pendingEventLog");
  s->eventLog_ = eventsFrom(archive["eventLog"], f, "eventLog");
  s->eventLogComplete_ = f.boolean("eventLogComplete");
  for (const auto& item : archive["errors"].asArray()) {
    if (auto e = TallyError::fromArchive(item)) s->errors_.push_back(*e);
    else f.fail("errors", "holds an error that does not read back");
  }
  s->totalErrorCount_ = f.int64("totalErrorCount");
  // Fields read straight from the archive are not checked through f, so they never record a
  // failure.
  s->purchaseItems_ = archive["purchaseItems"].asArray();
  s->latitude_ = archive["latitude"].asDouble();
  s->longitude_ = archive["longitude"].asDouble();
  s->accuracy_ = static_cast<float>(archive["accuracy"].asDouble());
  s->crashed_ = archive["crashed"].asBool();
  if (archive["crashReportData"].isData()) s->crashReportData_ = archive["crashReportData"].asData();
  s->apiKey_ = f.string("apiKey");
  s->appVersion_ = f.string("appVersion");
  s->userID_ = f.optionalString("userID");
  s->pageViewCount_ = f.int64("pageViewCount");
  s->locale_ = archive["locale"].asString();
  s->timeZone_ = archive["timeZone"].asString();
  s->age_ = f.optionalDate("age");
  s->gender_ = static_cast<int>(archive["gender"].asInt());
  s->pushToken_ = f.optionalString("pushToken");
  if (archive["collectedCrashDigest"].isData()) s->collectedCrashDigest_ = archive["collectedCrashDigest"].asData();
  VX_TRY(f.status());
  return s;
}

// --- Settings forwarded --------------------------------------------------

void TallySession::setLatitude(double latitude, double longitude, float horizontal, float vertical) {
  latitude_ = reduceLocationPrecision(latitude);
  longitude_ = reduceLocationPrecision(longitude);
  // Accuracy is the mean of the absolute horizontal and vertical values, truncated like the
  // coordinates. Example: 10 and 5.5 give 7.75.
  accuracy_ = static_cast<float>(reduceLocationPrecision((std::fabs(horizontal) + std::fabs(vertical)) / 2.0));
  TallyUtil::log(2, "TallySession: New location set with lat[%f] long[%f] accuracy[%f]", latitude_, longitude_, accuracy_);
  saveToDisk();
}

void TallySession::setEventLoggingEnabled(bool enabled) {
  // Only the flag changes. Nothing is saved, and the flag is not part of the archive.
  eventLoggingEnabled_ = enabled;
  TallyUtil::log(2, "TallySession: Event logging enabled[%d]", enabled);
}

void TallySession::setUserID(const std::string& userID) {
  // Reaches the disk only with the next saveToDisk.
  userID_ = userID;
  TallyUtil::log(2, "TallySession: Set userID[%@]", userID);
}

void TallySession::setSessionReportsOnCloseEnabled(bool enabled) {
  sessionReportsOnCloseEnabled_ = enabled;
  TallyUtil::log(2, "TallySession: Session reports on close enabled[%d]", enabled);
}

void TallySession::setSessionReportsOnPauseEnabled(bool enabled) {
  sessionReportsOnPauseEnabled_ = enabled;
  TallyUtil::log(2, "TallySession: Session reports on pause enabled[%d]", enabled);
}

void TallySession::setCrashReportingEnabled(bool enabled) {
  crashReportingEnabled_ = enabled;
  TallyUtil::log(2, "TallySession: Crash reporting enabled[%d]", enabled);
}

void TallySession::maybeIncrementPageView() {
  auto& settings = TallyGlobalVariableStorage::sharedInstance();
  plat::Date now = sessionNow();
  auto last = settings.lastPageViewDate();
  // A view at most kPageViewSpacing seconds after the last counted one is not counted. The last
  // date lives in the shared settings, so the spacing also holds across sessions.
  if (last && now.secondsSince1970 - last->secondsSince1970 <= kPageViewSpacing) return;
  ++pageViewCount_;
  settings.setLastPageViewDate(now);
}

void TallySession::setGenderAsString(const std::string& gender) {
  // Only "m" and "f" map to 1 and 0. Anything else, including "M", gives -1.
  gender_ = gender == "m" ? 1 : gender == "f" ? 0 : -1;
  TallyUtil::log(2, "TallySession: given gender [%@], _gender = [%d]", gender, gender_);
}

void TallySession::setAgeInYears(int age) {
  // Ages outside 1 to 150 are ignored and leave any earlier value in place.
  if (age < 1 || age > 150) return;
  const tm local = plat::localCalendar(sessionNow().secondsSince1970);
  tm birth{};
  // The birth date is 1 January (tm_mon stays 0), age years before the current local year, at
  // local midnight. tm_isdst -1 lets mktime decide daylight time. Example: age 30 gives 1 January
  // thirty years before this year.
  birth.tm_year = local.tm_year - age;
  birth.tm_mday = 1;
  birth.tm_isdst = -1;
  age_ = plat::Date{double(mktime(&birth))};
  TallyUtil::log(2, "TallySession: set age to [%@]", plat::Value(*age_));
}

void TallySession::setPushToken(const std::string& token) { pushToken_ = token; }

// --- Events ----------------------------------------------------------------

void TallySession::recordEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters, bool timed) {
  TallyUtil::log(2, "TallySession: Attempting to record Event eventName[%@] with parameters[%@]", name,
                 parameters ? plat::Value(*parameters) : plat::Value());
  // A rejected event still marks the log as incomplete, so the report shows that something was
  // dropped.
  if (name.empty()) {
    eventLogComplete_ = false;
    TallyUtil::log(1, "TallySession: Not logging Event eventName[%@] due to invalid eventName", name);
    return;
  }
  // Exactly kMaxEventParameters parameters are allowed; one more rejects the event.
  if (parameters && parameters->size() > size_t(TallyLimits::kMaxEventParameters)) {
    eventLogComplete_ = false;
    TallyUtil::log(1,
                   "TallySession: Not logging Event eventName[%@] because event has more than %d parameters (max "
                   "allowed parameters).",
                   name, TallyLimits::kMaxEventParameters);
    return;
  }
  auto event = std::make_shared<TallyEvent>(name, timed, parameters, sessionClock());
  // While the session is paused, events wait in pendingEventLog_ and are counted only when they
  // are merged on resume or archive.
  if (isPaused()) {
    TallyUtil::log(2, "TallySession: Event log for eventName[%@] put to pending", name);
    pendingEventLog_.push_back(std::move(event));
  } else {
    putEventIntoLog(std::move(event));
  }
  TallyUtil::log(2, "TallySession: Recording event eventName[%@] with parameters[%@] complete", name,
                 parameters ? plat::Value(*parameters) : plat::Value());
}

void TallySession::putEventIntoLog(std::shared_ptr<TallyEvent> event) {
  auto counted = eventCounts_.find(event->name());
  // A new name past the name limit is dropped entirely, neither counted nor logged. Names already
  // seen keep counting.
  if (counted == eventCounts_.end() && eventCounts_.size() >= size_t(TallyLimits::kMaxEventNamesPerSession)) {
    eventLogComplete_ = false;
    return;
  }
  int64_t count = ++eventCounts_[event->name()];
  TallyUtil::log(2, "TallySession: Event count for eventName[%@] updated to count[%d]", event->name(), count);
  // The count has already gone up even when the event is not logged, whether because of the event
  // limit or because logging is disabled.
  if (eventLog_.size() < size_t(TallyLimits::kMaxEventsPerSession) && eventLoggingEnabled_)
    eventLog_.push_back(std::move(event));
  else
    eventLogComplete_ = false;
}

void TallySession::endTimedEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters) {
  // Searches the main log before the pending one and ends only the first unterminated event of
  // that name. Repeated timed events of one name therefore end in the order they were added within
  // each log.
  for (auto* log : {&eventLog_, &pendingEventLog_}) {
    for (auto& event : *log) {
      if (event->name() != name || !event->isUnterminated()) continue;
      event->setEnded(sessionNow());
      if (parameters) event->updateParameters(*parameters);
      TallyUtil::log(2, "TallySession: event named[%@] ended at %@", name, plat::Value(*event->ended()));
      saveToDisk();
      return;
    }
  }
}

void TallySession::endTimedEvents() {
  TallyUtil::log(2, "TallySession: ending all unterminated timed events with _endTime[%@]...",
                 endTime_ ? plat::Value(*endTime_) : plat::Value());
  for (auto* log : {&eventLog_, &pendingEventLog_}) {
    for (auto& event : *log) {
      // Skips untimed events and events the app has ended itself. Events already ended
      // automatically are ended again at the current endTime_.
      if (!event->timed() || (event->ended() && !event->automaticallyEnded())) continue;
      // finishSession sets endTime_ before it calls this method.
      event->setEnded(endTime_);
      event->setAutomaticallyEnded(true);
      TallyUtil::log(2, "TallySession: forcefully terminated event named[%@]", event->name());
    }
  }
  TallyUtil::log(2, "TallySession: ...finished ending un-ended timed events.");
}

void TallySession::mergePendingEventLog() {
  for (auto& event : pendingEventLog_) putEventIntoLog(event);
  pendingEventLog_.clear();
}

void TallySession::mergeValidPendingEventLog() {
  std::vector<std::shared_ptr<TallyEvent>> later;
  for (auto& event : pendingEventLog_) {
    // Events started at or after the resume mark stay pending. Without a mark, every pending event
    // is merged.
    if (resumeTime_ && event->started().secondsSince1970 >= resumeTime_->secondsSince1970) later.push_back(event);
    else putEventIntoLog(event);
  }
  pendingEventLog_ = std::move(later);
}

// --- Errors ----------------------------------------------------------------

void TallySession::recordError(const std::string& errorId, const std::string& message, const plat::Exception* exception,
                               const plat::Data& liveReport) {
  // The text passed on is "name: reason", or "nil" when no exception is given.
  std::string text = exception ? plat::format("%@: %@", exception->name(), exception->reason()) : "nil";
  TallyUtil::log(2, "TallySession: Recording error id[%@] with message[%@] and exception[%@]", errorId, message, text);
  // This record is written with type 2; the plat::Error overload below uses type 1.
  recordError(errorId, message, text, 2, liveReport);
  TallyUtil::log(2, "TallySession: Recording error id[%@] with message[%@] and exception[%@] complete", errorId,
                 message, text);
}

void TallySession::recordError(const std::string& errorId, const std::string& message, const plat::Error* error,
                               const plat::Data& liveReport) {
  std::string text = "nil";
  if (error) text = plat::format("%@: %@", error->localizedDescription(), error->userInfo().count("NSLocalizedFailureReason")
                                                                              ? error->userInfo().at("NSLocalizedFailureReason")
                                                                              : plat::Value());
  TallyUtil::log(2, "TallySession: Recording error id[%@] with message[%@] and error[%@]", errorId, message, text);
  recordError(errorId, message, text, 1, liveReport);
  TallyUtil::log(2, "TallySession: Recording error id[%@] with message[%@] and error[%@] complete", errorId, message,
                 text);
}

void TallySession::recordError(const std::string& errorId, const std::string& message,
                               const std::string& exceptionString, int errorType, const plat::Data& liveReport) {
  // The total counts every error, including those past the stored limit.
  ++totalErrorCount_;
  if (errors_.size() < size_t(TallyLimits::kMaxErrorsPerSession)) {
    // With crash reporting off, the live report is replaced by empty data.
    plat::Data report = crashReportingEnabled_ ? liveReport : plat::Data();
    errors_.push_back(TallyError::errorWithString(errorId, message, exceptionString, errorType, std::move(report),
                                                  sessionClock()));
  } else {
    TallyUtil::log(2, "TallySession: Error id[%@] not recorded", errorId);
  }
  saveToDisk();
}

void TallySession::recordPurchaseItem(const plat::Value& item) {
  // Null items and empty strings are ignored. Any other value, of any type, is kept.
  if (item.isNull() || (item.isString() && item.asString().empty())) return;
  purchaseItems_.push_back(item);
  saveToDisk();
}

// --- Lifecycle ---------------------------------------------------------------

void TallySession::pauseSession() {
  pauseTime_ = sessionNow();
  TallyUtil::log(2, "TallySession: Pause session with pauseTime[%@]", plat::Value(*pauseTime_));
  // Pausing also finishes the session: endTime_ is set, timed events are ended and the .end
  // parameters are recorded.
  finishSession();
  if (sessionReportsOnPauseEnabled_) {
    // When the pause report is stored, the current file is removed, and archiveSession later skips
    // saving this session.
    reportedAtPause_ = sendSessionsToServerIncludingCurrentSession(true);
    if (reportedAtPause_) removeCurrentSessionFile();
    else saveToDisk();
  } else {
    saveToDisk();
  }
}

// Only a paused session gets a resume mark; otherwise any earlier mark is cleared.
void TallySession::markSessionAsResuming() { resumeTime_ = isPaused() ? std::optional(sessionNow()) : std::nullopt; }

void TallySession::resumeSession() {
  if (!isPaused()) return;
  plat::Date now = sessionNow();
  TallyUtil::log(2, "TallySession: Resume session with resumeTime[%@]", plat::Value(now));
  // Example: paused at 10.000 s and resumed at 12.5004 s, the pause total grows by 2500 ms.
  totalPauseIntervalMillis_ += millisBetween(*pauseTime_, now);
  pauseTime_.reset();
  resumeTime_.reset();
  // Clearing endTime_ and reportedAtPause_ makes the session live again. A later pause or end sets
  // them afresh.
  endTime_.reset();
  reportedAtPause_ = false;
  // Every pending event is merged here, whatever the resume mark says.
  mergePendingEventLog();
  saveToDisk();
}

void TallySession::finishSession() {
  endTime_ = sessionNow();
  TallyUtil::log(2, "TallySession: Finish session with endTime[%@]", plat::Value(*endTime_));
  endTimedEvents();
  // End-phase values are merged into the start-phase set. Keys both phases write, such as
  // memory.total and boot.time, take the later value.
  for (auto& [k, v] : getSessionParametersAtPhase(1)) sessionParams_[k] = v;
}

void TallySession::archiveSession() {
  TallyUtil::log(3, "TallySession: archive session");
  // Pending events started after the resume mark stay on this object, where
  // sessionWithNewEventsWithApiKey can move them into the next session.
  mergeValidPendingEventLog();
  // A session reported at its pause is not reported again; the saved
  // sessions of others are left as they are.
  if (!reportedAtPause_) addToSavedSessions(*this);
  resumeTime_.reset();
  removeCurrentSessionFile();
}

void TallySession::endSession() {
  finishSession();
  // Once a report carries it, the session is not kept to be sent again.
  bool sent = sessionReportsOnCloseEnabled_ && sendSessionsToServerIncludingCurrentSession(true);
  if (!sent) addToSavedSessions(*this);
  removeCurrentSessionFile();
}

void TallySession::sendSessionsToServerForCreateSession() { sendSessionsToServerIncludingCurrentSession(false); }

bool TallySession::sendSessionsToServerIncludingCurrentSession(bool includeCurrent) {
  TallyUtil::log(2, "TallySession: Sending sessions to server, include current %@", includeCurrent ? "YES" : "NO");
  try {
    auto sessions = savedSessions();
    // The current session is appended after the saved ones, so it is the last entry of the report.
    if (includeCurrent) {
      if (auto entry = data()) sessions.push_back(std::move(*entry));
    }
    auto sender = TallyDataSender::instance();
    // Without a sender, nothing is sent and the saved list stays as it is.
    if (!sender) return false;
    Bytes report = dataForSessions(sessions);
    // The saved list is emptied, and a crash it carries purged, only once
    // the report is stored: a failure or a kill before leaves them in place.
    if (!sender->sendSessionsData(report)) return false;
    TallyUtil::log(2, "TallySession: Scheduled send %lu session(s).", sessions.size());
    setSavedSessions({});
    purgeCollectedCrashReport();
    return true;
  } catch (...) {
    TallyUtil::handleException(std::current_exception());
    return false;
  }
}

void TallySession::purgeCollectedCrashReport() {
  // The flag is cleared before purging, so a second stored report does not purge again, even when
  // this purge fails.
  if (!crashPurgePending_) return;
  crashPurgePending_ = false;
  if (auto reporter = crashReporter())
    if (auto purged = reporter->purgePendingCrashReport(); !purged) TallyUtil::handleException(purged.error());
}

// --- Report ------------------------------------------------------------------

TallySessionEntry TallySession::entry() const {
  TallySessionEntry e;
  e.appVersion = appVersion_;
  e.startTime = startTime_;
  e.endTime = endTime_;
  e.totalPauseIntervalMillis = totalPauseIntervalMillis_;
  e.sessionParams = sessionParams_;
  e.locale = locale_;
  e.timeZone = timeZone_;
  // The network status is read when the entry is built, not taken from the time the session ran.
  e.networkStatus = static_cast<TallyNetworkStatus>(TallyNetworkUtil::networkStatus());
  e.userID = userID_;
  e.latitude = latitude_;
  e.longitude = longitude_;
  e.accuracy = accuracy_;
  e.pageViewCount = saturated32(pageViewCount_);
  e.gender = gender_;
  e.birthDate = age_;
  for (const auto& [name, count] : eventCounts_) e.eventCounts[name] = saturated32(count);
  e.eventLog = eventLog_;
  e.eventLogComplete = eventLogComplete_;
  e.totalErrorCount = saturated32(totalErrorCount_);
  e.errors = errors_;
  e.crashReportData = crashReportData_;
  return e;
}

// Encoded with the current time; null when the entry cannot be encoded.
std::optional<Bytes> TallySession::data() const { return entry().data(sessionNow()); }

Bytes TallySession::dataForSessions(const std::vector<Bytes>& entries) const {
  auto& settings = TallyGlobalVariableStorage::sharedInstance();
  TallyReportHeader h;
  h.reportTime = sessionNow();
  h.apiKey = apiKey_;
  h.appVersion = settings.appVersion();
  h.advertisingIdentifier = TallyUtil::getTallyId();
  h.vendorIdentifier = TallyUtil::getIdentifierForVendor();
  // The hardware digest is included only when the settings allow it.
  if (settings.macAddressEnabled()) h.macDigest = TallyUtil::getMACUID();
  h.previousReportDelivered = sentReportSuccessful();
  h.firstRunTime = initialTimestamp();
  h.sessionStart = startTime_;
  // The screen size is passed as 0 by 0, so both screen properties are written as "0".
  h.deviceProperties = TallyReportHeader::currentDeviceProperties(0, 0);
  h.pushToken = settings.pushToken();
  h.launchOptions = settings.launchOptions();
  return TallyReport::build(h, entries);
}

bool TallySession::sentReportSuccessful() const {
  auto sender = TallyDataSender::instance();
  return sender && sender->everSentReportSuccessfully();
}

plat::Date TallySession::initialTimestamp() const {
  auto keychain = TallyKeychainWrapper::keychainWrapperWithIdentifier(TallyKeychainWrapper::kAgentIdentifier);
  if (keychain) {
    // The keychain copy wins. The files are consulted only when it is missing or is not a date.
    if (auto stored = keychain->objectForKey(kTimestampKey); stored && stored->isDate()) {
      TallyUtil::log(3, "TallySession: Initial timestamp[%@] from secure source", *stored);
      return stored->asDate();
    }
  }
  std::string legacy = initialTimestampFilePath();
  // A file in the old directory is moved to the current path only when no current file exists, and
  // the old file is deleted in either case.
  if (!plat::fileExists(legacy) && plat::fileExists(oldInitialTimestampFilePathUptilAgentVersion109())) {
    if (auto old = TallyUtil::safeUnarchiveObjectWithFile(oldInitialTimestampFilePathUptilAgentVersion109());
        old && old->isDate()) {
      TallyUtil::log(2, "TallySession: Moving initial timestamp[%@] from saved source", *old);
      writeArchive(*old, legacy);
    }
    ::unlink(oldInitialTimestampFilePathUptilAgentVersion109().c_str());
  }
  // With no stored date, the session start becomes the first-run date. It is written only to the
  // keychain below; no legacy file is created.
  plat::Date date = startTime_;
  if (auto stored = TallyUtil::safeUnarchiveObjectWithFile(legacy); stored && stored->isDate()) {
    date = stored->asDate();
    TallyUtil::log(2, "TallySession: Initial timestamp[%@] from legacy source", *stored);
  } else {
    TallyUtil::log(2, "TallySession: Initial timestamp[%@] created and saved", plat::Value(date));
  }
  // Written back on every call, so a date found in a file moves into the keychain.
  if (keychain) keychain->setObject(plat::Value(date), kTimestampKey);
  return date;
}

int64_t TallySession::timeIntervalSinceSessionStart(const plat::Date& date) const { return millisBetween(startTime_, date); }

// -1 marks a session that has no end time yet. The length itself is rounded to the nearest
// millisecond by millisBetween.
int64_t TallySession::sessionLength() const { return endTime_ ? millisBetween(startTime_, *endTime_) : -1; }

std::map<std::string, std::string> TallySession::getSessionParametersAtPhase(int phase) const {
  // Phase 0 gives keys the .start suffix; any other phase gives .end.
  const char* suffix = phase == 0 ? ".start" : ".end";
  uint64_t wired = TallyUtil::wiredMemory(), active = TallyUtil::activeMemory(),
           inactive = TallyUtil::inactiveMemory(), free = TallyUtil::freeMemory();
  uint64_t disk = TallyUtil::getDiskSize(), diskFree = TallyUtil::getFreeDiskspace();
  std::map<std::string, std::string> p;
  // Total memory is the sum of the four counters and carries no phase suffix, so each phase
  // overwrites it.
  p["memory.total"] = plat::format("%llu", wired + active + inactive + free);
  p[std::string("memory.used.wired") + suffix] = plat::format("%llu", wired);
  p[std::string("memory.used.active") + suffix] = plat::format("%llu", active);
  p[std::string("memory.used.inactive") + suffix] = plat::format("%llu", inactive);
  p[std::string("cpu.load") + suffix] = plat::format("%f", TallyUtil::processorLoad());
  p["boot.time"] = plat::format("%ld", TallyUtil::lastBootTime());
  p["disk.size.total"] = plat::format("%llu", disk);
  // Used disk is clamped at 0 if the free figure ever exceeds the total.
  p["disk.size.used"] = plat::format("%llu", disk >= diskFree ? disk - diskFree : 0);
  p[std::string("battery.remaining") + suffix] = plat::format("%f", TallyUtil::getBatteryLevel());
  // Charging is written as 1 only when the battery state is 2, and 0 otherwise.
  p[std::string("battery.charging") + suffix] = plat::format("%d", TallyUtil::getBatteryState() == 2 ? 1 : 0);
  return p;
}

}  // namespace analytics
