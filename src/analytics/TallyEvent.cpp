/*
 * Builds, archives, merges and encodes one session event. The constructor stamps the wall-clock
 * start and draws an id from the shared auto-increment counter. fromArchive rebuilds an event
 * field by field and refuses the whole event when any field fails or the parameters exceed the
 * limit. Parameters are the only state behind the event's own mutex, so reads go through
 * parameters(), which returns a copy, and writes go through updateParameters or setParameters.
 */
#include "analytics/TallyEvent.h"

#include "analytics/TallyAutoIncrement.h"
#include "analytics/TallyLimits.h"
#include "analytics/TallyUtil.h"
#include "analytics/detail/ArchiveFields.h"

namespace analytics {

TallyEvent::TallyEvent(std::string name, bool timed, std::optional<plat::Dictionary> parameters,
                       const plat::Clock& clock)
    : name_(std::move(name)),
      started_{clock.wallNow()},
      timed_(timed),
      parameters_(std::move(parameters)) {
  // The id is drawn after the members are set, so each new event uses up one count of the event
  // key; archived events skip this and keep their stored id.
  updateID();
  TallyUtil::log(3, "TallyEvent: initWithName eventLogId[%@]", eventLogId_);
}

plat::Result<std::shared_ptr<TallyEvent>> TallyEvent::fromArchive(const plat::Value& archive) {
  detail::ArchiveFields fields(archive, "TallyEvent");
  // The private default constructor is used so that rebuilding from an archive draws no new id.
  std::shared_ptr<TallyEvent> event(new TallyEvent());
  event->name_ = fields.string("name");
  event->started_ = fields.date("started");
  event->ended_ = fields.optionalDate("ended");
  event->timed_ = fields.boolean("timed");
  event->parameters_ = fields.optionalDictionary("parameters");
  event->automaticallyEnded_ = fields.boolean("automaticallyEnded");
  event->eventLogId_ = fields.int32("eventLogId");
  // The size is checked after reading, so an oversized set is refused rather than trimmed: if the
  // limit is 10, an archive holding 11 parameters fails as a whole.
  if (event->parameters_ && event->parameters_->size() > static_cast<size_t>(TallyLimits::kMaxEventParameters)) {
    fields.fail("parameters", "holds more parameters than an event may carry");
  }
  // Reads above do not return early; any failure recorded in fields, including the limit failure
  // just added, comes back through status() here.
  VX_TRY(fields.status());
  return event;
}

plat::Value TallyEvent::archive() const {
  plat::Dictionary d;
  d["name"] = name_;
  d["started"] = started_;
  // An absent end date leaves the "ended" key out rather than storing a null.
  if (ended_) d["ended"] = *ended_;
  d["timed"] = timed_;
  // Goes through parameters() so the copy is taken under the lock.
  if (auto p = parameters()) d["parameters"] = *p;
  d["automaticallyEnded"] = automaticallyEnded_;
  d["eventLogId"] = eventLogId_;
  return d;
}

void TallyEvent::updateParameters(const plat::Dictionary& parameters) {
  // An empty update returns before locking, so a missing parameter set stays missing instead of
  // becoming an empty one.
  if (parameters.empty()) return;
  std::lock_guard<std::mutex> lock(parametersMutex_);
  // Merging into a copy leaves parameters_ untouched when the result is rejected below.
  plat::Dictionary merged = parameters_.value_or(plat::Dictionary{});
  for (const auto& [key, value] : parameters) {
    if (value.isNull()) {
      merged.erase(key);
    } else {
      merged[key] = value;
    }
  }
  // Example: 9 stored, then an update with 3 new names and a null for a stored one gives 11; if
  // the limit is 10, the whole update is dropped, removals included.
  if (merged.size() <= static_cast<size_t>(TallyLimits::kMaxEventParameters)) parameters_ = std::move(merged);
}

void TallyEvent::updateID() { eventLogId_ = TallyAutoIncrement::instance().nextCountFor(TallyAutoIncrement::kEventKey); }

int32_t TallyEvent::startOffsetFromSessionStart(const std::optional<plat::Date>& sessionStart) const {
  return static_cast<int32_t>(TallyProtocolData::timeIntervalFrom(sessionStart, started_));
}

int32_t TallyEvent::duration() const {
  // An untimed event, or a timed one that is still open, reports 0 rather than a running time.
  if (!timed_ || !ended_) return 0;
  return static_cast<int32_t>(TallyProtocolData::timeIntervalFrom(started_, ended_));
}

Bytes TallyEvent::dataRelativeToSessionStart(const std::optional<plat::Date>& sessionStart) const {
  Bytes out;
  // One copy serves both the count and the pairs, so a concurrent updateParameters cannot make
  // them disagree.
  auto params = parameters();
  size_t count = params ? params->size() : 0;
  TallyUtil::log(3, "TallyEvent: eventLogId[%@] event[%@] parameters[%lu]", eventLogId_, name_,
                 static_cast<unsigned long>(count));
  TallyProtocolData::appendUshort(static_cast<uint32_t>(eventLogId_), out);
  TallyProtocolData::appendString(name_, out);
  // The count comes before the pairs, so a reader knows how many key/value strings follow.
  TallyProtocolData::appendUshort(count, out);
  if (params) {
    for (const auto& [key, value] : *params) {
      TallyUtil::log(3, "TallyEvent: parameter[%@] value[%@]", key, value);
      TallyProtocolData::appendString(key, out);
      // Values go out as their description text, not as typed fields.
      TallyProtocolData::appendString(value.description(), out);
    }
  }
  TallyProtocolData::appendLong(startOffsetFromSessionStart(sessionStart), out);
  TallyProtocolData::appendLong(duration(), out);
  return out;
}

std::optional<plat::Dictionary> TallyEvent::parameters() const {
  std::lock_guard<std::mutex> lock(parametersMutex_);
  return parameters_;
}

void TallyEvent::setParameters(std::optional<plat::Dictionary> p) {
  std::lock_guard<std::mutex> lock(parametersMutex_);
  parameters_ = std::move(p);
}

}  // namespace analytics
