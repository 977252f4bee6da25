#pragma once
// The date text of HTTP headers, cookies, mail and web-service replies
// (RFC 1123: "Sun, 06 Nov 1994 08:49:37 GMT"), read and written with fixed
// English names, whatever the process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class HttpDate {
 public:
  enum class Layouts : std::uint8_t {
    // "Sun, 06 Nov 1994 08:49:37" and a zone of "GMT", "UTC" or "+hhmm"/"-hhmm".
    Rfc1123,
    // Also RFC 850 ("Sunday, 06-Nov-94 08:49:37 GMT"), the cookie form
    // ("Sun, 06-Nov-1994 08:49:37 GMT") and asctime ("Sun Nov  6 08:49:37 1994").
    AnyHttp,
  };
  enum class Zone : std::uint8_t { Gmt, NumericUtc };

  // Seconds since 1970 UTC, or nothing when the text is not a valid date in
  // one of the layouts (the weekday name is checked for spelling only).
  static std::optional<double> parse(std::string_view text, Layouts layouts = Layouts::AnyHttp);
  // "Sun, 06 Nov 1994 08:49:37 GMT", or "... +0000" with `Zone::NumericUtc`;
  // fractions of a second are dropped.
  static std::string format(double secondsSince1970, Zone zone = Zone::Gmt);
};

}  // namespace plat
