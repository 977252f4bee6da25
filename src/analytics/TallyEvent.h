#pragma once
// One logged event of a session: its name, when it started and (for a timed
// event) ended, its parameters and its id within the session. Archived with
// the session as a dictionary of the keys "name", "started", "ended",
// "timed", "parameters", "automaticallyEnded" and "eventLogId".
//
// Made, changed and encoded on the agent queue; `updateParameters` takes the
// event's own lock and may run on any thread.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "analytics/TallyProtocolData.h"
#include "platform/core/Clock.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace analytics {

class TallyEvent {
 public:
  // A new event started now, with the next event id of the session.
  explicit TallyEvent(std::string name, bool timed = false, std::optional<plat::Dictionary> parameters = {},
                      const plat::Clock& clock = *plat::SystemClock::shared());

  // The event kept in an archive dictionary; it keeps its stored id. An
  // entry of the wrong shape, or one with more parameters than an event may
  // carry, is refused.
  static plat::Result<std::shared_ptr<TallyEvent>> fromArchive(const plat::Value& archive);
  plat::Value archive() const;

  // Merges end parameters: a null value removes its name. The merge is kept
  // only when the result holds at most the parameter limit (10); otherwise
  // the event keeps its old set.
  void updateParameters(const plat::Dictionary& parameters);
  // Takes the next event id.
  void updateID();
  bool isUnterminated() const { return timed_ && !ended_; }
  // Milliseconds from the session start to this event's start, as a signed
  // 32-bit count; 0 when either date is missing.
  int32_t startOffsetFromSessionStart(const std::optional<plat::Date>& sessionStart) const;
  // Milliseconds from start to end of a timed, ended event; otherwise 0.
  int32_t duration() const;
  // The event's report entry.
  Bytes dataRelativeToSessionStart(const std::optional<plat::Date>& sessionStart) const;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  plat::Date started() const { return started_; }
  void setStarted(plat::Date d) { started_ = d; }
  std::optional<plat::Date> ended() const { return ended_; }
  void setEnded(std::optional<plat::Date> d) { ended_ = d; }
  bool timed() const { return timed_; }
  void setTimed(bool t) { timed_ = t; }
  bool automaticallyEnded() const { return automaticallyEnded_; }
  void setAutomaticallyEnded(bool a) { automaticallyEnded_ = a; }
  std::optional<plat::Dictionary> parameters() const;
  void setParameters(std::optional<plat::Dictionary> p);
  int eventLogId() const { return eventLogId_; }
  void setEventLogId(int id) { eventLogId_ = id; }

 private:
  TallyEvent() = default;
  std::string name_;
  plat::Date started_;
  std::optional<plat::Date> ended_;
  bool timed_ = false;
  bool automaticallyEnded_ = false;
  mutable std::mutex parametersMutex_;
  std::optional<plat::Dictionary> parameters_;
  int eventLogId_ = 0;
};

}  // namespace analytics
