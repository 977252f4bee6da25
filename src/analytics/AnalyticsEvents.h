#pragma once
// The one way screens report what the user did: events (a name, optional
// parameters, optionally timed), the end of a timed event, and errors. Any
// floor above this one includes only this header; the analytics library
// installs its implementation with `setAnalyticsEvents` at start-up, and
// until then (and in tests that install nothing) a null recorder drops
// everything. Thread-safe: any thread may log.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Exception.h"
#include "platform/core/Value.h"

namespace analytics {

class AnalyticsEvents {
 public:
  virtual ~AnalyticsEvents() = default;
  // `parameters` may be absent, as distinct from empty.
  virtual void logEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters = std::nullopt,
                        bool timed = false) = 0;
  virtual void endTimedEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters) = 0;
  // `exception` / `error` may be null.
  virtual void logError(const std::string& errorId, const std::string& message,
                        const plat::Exception* exception) = 0;
  virtual void logError(const std::string& errorId, const std::string& message, const plat::Error* error) = 0;
};

// Records nothing.
class NullAnalyticsEvents final : public AnalyticsEvents {
 public:
  void logEvent(const std::string&, const std::optional<plat::Dictionary>&, bool) override {}
  void endTimedEvent(const std::string&, const std::optional<plat::Dictionary>&) override {}
  void logError(const std::string&, const std::string&, const plat::Exception*) override {}
  void logError(const std::string&, const std::string&, const plat::Error*) override {}
};

namespace detail {
struct AnalyticsEventsSlot {
  std::mutex mutex;
  std::shared_ptr<AnalyticsEvents> current = std::make_shared<NullAnalyticsEvents>();
};
inline AnalyticsEventsSlot& analyticsEventsSlot() {
  static AnalyticsEventsSlot slot;
  return slot;
}
}  // namespace detail

// The installed recorder, or the null one. The pointer keeps it alive for
// the caller even if another is installed meanwhile.
inline std::shared_ptr<AnalyticsEvents> analyticsEvents() {
  auto& slot = detail::analyticsEventsSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  return slot.current;
}

// Installs `events` (null puts back the null recorder); returns the previous one.
inline std::shared_ptr<AnalyticsEvents> setAnalyticsEvents(std::shared_ptr<AnalyticsEvents> events) {
  auto& slot = detail::analyticsEventsSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!events) events = std::make_shared<NullAnalyticsEvents>();
  std::swap(slot.current, events);
  return events;
}

}  // namespace analytics
