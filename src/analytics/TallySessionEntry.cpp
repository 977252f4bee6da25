/*
 * Encodes one session entry as the bytes the upload report carries. If any event or error slot is
 * empty, it drops the whole entry. Otherwise it appends the fixed fields through the
 * TallyProtocolData helpers in a set order. After these come lists prefixed by their counts:
 * session parameters, event counts, the event log, and the errors, which an optional crash entry
 * closes. The layout is positional, so reordering or skipping any append shifts every field after
 * it.
 */
#include "analytics/TallySessionEntry.h"

#include <algorithm>

#include "analytics/TallyError.h"
#include "analytics/TallyEvent.h"
#include "analytics/TallyUtil.h"

namespace analytics {

std::optional<Bytes> TallySessionEntry::data(const plat::Date& builtAt) const {
  using P = TallyProtocolData;
  // The checks run before anything is appended, so a dropped session never leaves a partial
  // encoding behind.
  if (std::any_of(eventLog.begin(), eventLog.end(), [](const auto& e) { return !e; })) {
    TallyUtil::log(3, "TallySession: event corrupted, session discarded");
    return std::nullopt;
  }
  if (std::any_of(errors.begin(), errors.end(), [](const auto& e) { return !e; })) {
    TallyUtil::log(3, "TallySession: error corrupted, session discarded");
    return std::nullopt;
  }
  Bytes out;
  P::appendUshort(static_cast<uint32_t>(serializationVersion), out);
  P::appendString(appVersion, out);
  P::appendTimestamp(startTime, out);
  // A running session has no end time and writes -1 in place of its length.
  P::appendLong(endTime ? P::timeIntervalFrom(startTime, endTime) : -1, out);
  P::appendLong(totalPauseIntervalMillis, out);
  P::appendUshort(sessionParams.size(), out);
  for (const auto& [key, value] : sessionParams) {
    P::appendString(key, out);
    P::appendString(value, out);
  }
  P::appendString(locale, out);
  P::appendString(timeZone, out);
  P::appendByte(static_cast<int>(networkStatus), out);
  // An absent user id is written as an empty string, so the field is always present.
  P::appendString(userID.value_or(""), out);
  P::appendBoolean(true, out);
  P::appendDouble(latitude, out);
  P::appendDouble(longitude, out);
  P::appendFloat(accuracy, out);
  P::appendInt(pageViewCount, out);
  P::appendByte(0, out);
  P::appendByte(0, out);
  P::appendByte(gender, out);
  P::appendBoolean(birthDate.has_value(), out);
  // The timestamp follows only when the flag before it is true.
  if (birthDate) P::appendTimestamp(birthDate, out);
  P::appendUshort(eventCounts.size(), out);
  for (const auto& [name, count] : eventCounts) {
    P::appendString(name, out);
    P::appendInt(count, out);
  }
  P::appendUshort(eventLog.size(), out);
  for (const auto& event : eventLog) {
    // Events are encoded relative to the session start, not as absolute times.
    Bytes entry = event->dataRelativeToSessionStart(startTime);
    out.insert(out.end(), entry.begin(), entry.end());
  }
  P::appendBoolean(eventLogComplete, out);
  bool crash = crashReportData.has_value();
  // A crash report counts as one more error, both in the total and in the list length written
  // next.
  P::appendInt(totalErrorCount + (crash ? 1 : 0), out);
  P::appendUshort(errors.size() + (crash ? 1 : 0), out);
  uint16_t largestId = 0;
  for (const auto& error : errors) {
    error->appendToData(out);
    // The largest error id is tracked through a 16-bit cast, so the crash entry can take a fresh
    // id.
    largestId = std::max(largestId, static_cast<uint16_t>(error->errorID()));
  }
  if (crash) {
    // One past the largest id: errors with ids 3 and 7 give the crash entry id 8.
    P::appendUshort(largestId + 1u, out);
    P::appendTimestamp(builtAt, out);
    P::appendString(std::string(), out);
    P::appendString(std::string(), out);
    P::appendString(std::string(), out);
    P::appendByte(3, out);
    P::appendByte(1, out);
    P::appendLargeData(crashReportData->bytes, out);
  }
  P::appendUshort(0, out);
  P::appendUshort(0, out);
  return out;
}

}  // namespace analytics
