// Text and byte helpers of the analytics client, and its debug counters.
#include <cstdio>
#include <mutex>

#include "analytics/TallyUtil.h"
#include "platform/core/Format.h"
#include "platform/net/PercentEscape.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"

namespace analytics {

namespace {

// Guards every access to gCounters; moveCounter, printCounters, counters and resetCounters each
// take it.
std::mutex gCountersMutex;
std::map<std::string, int> gCounters;

// Does nothing unless level 2 logging is on. Otherwise it adds `step` under the lock and logs the
// new value after releasing it. A name seen for the first time starts at 0, so decrementing an
// unknown counter yields -1.
void moveCounter(const std::string& name, int step, const char* line) {
  if (!TallyUtil::shouldLog(2)) return;
  int value = 0;
  {
    std::lock_guard<std::mutex> lock(gCountersMutex);
    value = (gCounters[name] += step);
  }
  TallyUtil::log(3, line, name, value);
}

}  // namespace

// Only the values 1 to 4 have names; any other value, including 0, gives nullopt.
std::optional<std::string> TallyUtil::getOrientationStrFromInterfaceOrientation(int orientation) {
  switch (orientation) {
    case 1: return "portrait";
    case 2: return "portraitUpsideDown";
    case 3: return "landscapeRight";
    case 4: return "landscapeLeft";
    default: return std::nullopt;
  }
}

std::string TallyUtil::encodeToPercentEscapeString(const std::string& s) {
  return plat::percentEscape(s, "!*'();:@&=+$,/?%#[]");
}

std::optional<std::string> TallyUtil::decodeFromPercentEscapeString(const std::string& s) {
  return plat::percentUnescape(s);
}

std::string TallyUtil::generateCFUUIDBasedUID() { return plat::format("%@%@", "ID", generateCFUUID()); }

// Splits at the first '?': the text before it becomes `header`, and each '&'-separated piece after
// it is split at its first '='. For example, "a?x=1&y&z=2=3" gives header "a" and {x:"1", y:"",
// z:"2=3"}. A later duplicate key overwrites an earlier one. Without a '?', `pairs` is reset to
// nullopt, not to an empty map. Keys and values are not unescaped.
void TallyUtil::createParamKeysDictFromUrlParams(const std::string& text, std::string& header,
                                                 std::optional<std::map<std::string, std::string>>& pairs) {
  size_t q = text.find('?');
  if (q == std::string::npos) {
    header = text;
    pairs.reset();
    return;
  }
  header = text.substr(0, q);
  pairs.emplace();
  std::string rest = text.substr(q + 1);
  size_t start = 0;
  // The `<=` lets a trailing '&' or an empty query produce one more empty piece. For example, "a?"
  // stores the key "" with the value "".
  while (start <= rest.size()) {
    size_t amp = rest.find('&', start);
    std::string piece = rest.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    size_t eq = piece.find('=');
    if (eq == std::string::npos) {
      (*pairs)[piece] = "";
    } else {
      (*pairs)[piece.substr(0, eq)] = piece.substr(eq + 1);
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
}

// Returns a default Range when either input is empty or the needle is longer than the haystack.
// Otherwise it returns the offset and length of the first match: needle {2,3} in {1,2,3} gives
// {1,2}.
TallyUtil::Range TallyUtil::tallyRangeOfData(const Bytes& needle, const Bytes& haystack) {
  if (needle.empty() || haystack.empty() || needle.size() > haystack.size()) return {};
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
  if (it == haystack.end()) return {};
  return {static_cast<size_t>(it - haystack.begin()), needle.size()};
}

// Each byte becomes two lowercase hex digits; `buf` holds the two digits and the terminator. A
// length of 0 gives "".
std::string TallyUtil::hashDataToHexString(const uint8_t* bytes, size_t length) {
  std::string out;
  char buf[3];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

// The fallback order is the bundle's first preferred language, then the first string in the
// AppleLanguages default, then "en".
std::string TallyUtil::preferredLanguage() {
  auto langs = plat::Bundle::preferredLanguages();
  if (!langs.empty() && !langs.front().empty()) return langs.front();
  plat::Value apple = plat::UserDefaults::standard().objectForKey("AppleLanguages");
  if (apple.isArray() && !apple.asArray().empty() && apple.asArray().front().isString()) {
    return apple.asArray().front().asString();
  }
  return "en";
}

void TallyUtil::incrementCounter(const std::string& name) {
  moveCounter(name, 1, "incrementCounter: counter name = %@, value = %@");
}

void TallyUtil::decrementCounter(const std::string& name) {
  moveCounter(name, -1, "decrementCounter: counter name = %@, value = %@");
}

// Location variants count under "<name>_location_<locationName>", a separate entry from the plain
// name.
void TallyUtil::incrementCounter(const std::string& name, const char* locationName) {
  incrementCounter(plat::format("%@_location_%s", name, locationName));
}

void TallyUtil::decrementCounter(const std::string& name, const char* locationName) {
  decrementCounter(plat::format("%@_location_%s", name, locationName));
}

// Holds the lock for the whole listing so it reflects one moment; entries print in the map's name
// order.
void TallyUtil::printCounters() {
  if (!shouldLog(2)) return;
  std::lock_guard<std::mutex> lock(gCountersMutex);
  plat::Log::write("=========== Printing All Counters [name, value] ===========");
  for (const auto& [name, value] : gCounters) plat::logf("[%-100s=> %5d]", name, value);
  plat::Log::write("===========================================================");
}

// Returns a copy taken under the lock, so callers can read it without holding the mutex.
std::map<std::string, int> TallyUtil::counters() {
  std::lock_guard<std::mutex> lock(gCountersMutex);
  return gCounters;
}

void TallyUtil::resetCounters() {
  std::lock_guard<std::mutex> lock(gCountersMutex);
  gCounters.clear();
}

}  // namespace analytics
