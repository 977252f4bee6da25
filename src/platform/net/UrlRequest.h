#pragma once
// A request for `UrlConnection`: address, method, headers, body and the
// time-out, which counts real time without progress (a virtual main-loop
// clock never makes a download time out).

#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpBodySource.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/Url.h"

namespace plat {

struct UrlRequest {
  Url url;
  std::string method = "GET";
  HttpHeaders headers;
  std::string body;
  // A streamed body, made afresh for every attempt (redirects and
  // authentication resend it); takes the place of `body` when set.
  std::function<std::shared_ptr<HttpBodySource>()> bodyStream;
  double timeoutInterval = 60;

  UrlRequest() = default;
  explicit UrlRequest(Url u) : url(std::move(u)) {}
};

}  // namespace plat
