#pragma once
// A request for `UrlConnection`: address, method, headers, body and two
// time limits. `timeoutInterval` counts real time without progress (a
// virtual main-loop clock never makes a download time out). `deadline`
// bounds the whole exchange, progress or not, on the clock of the run loop
// the connection reports to and in real time, whichever passes first, so a
// peer that trickles a byte now and then cannot hold a caller for ever, not
// even while a virtual loop clock stands still.

#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpBodySource.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/Url.h"

namespace plat {

// Five minutes: a 5 MB photo still goes up whole over a 140 kbit/s line,
// while a stuck exchange ends within a wait a person will sit through.
inline constexpr double kUrlExchangeDeadline = 300;

struct UrlRequest {
  Url url;
  std::string method = "GET";
  HttpHeaders headers;
  std::string body;
  // A streamed body, made afresh for every attempt (redirects and
  // authentication resend it); takes the place of `body` when set.
  std::function<std::shared_ptr<HttpBodySource>()> bodyStream;
  double timeoutInterval = 60;
  // Seconds from `start()` to the end of the reply (0: no limit).
  double deadline = kUrlExchangeDeadline;

  UrlRequest() = default;
  explicit UrlRequest(Url u) : url(std::move(u)) {}
};

}  // namespace plat
