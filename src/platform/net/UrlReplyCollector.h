#pragma once
// A delegate that gathers one whole load: the response head, the body in a
// `UrlReplyBody`, and the failure. A body past its limit cancels the load and
// becomes its error. For callers that wait for the whole reply, usually on a
// private run loop of their own; every call runs on the connection's loop.

#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/net/UrlConnectionDelegate.h"
#include "platform/net/UrlReplyBody.h"
#include "platform/net/UrlResponse.h"

namespace plat {

class UrlReplyCollector : public UrlConnectionDelegate {
 public:
  UrlReplyCollector() = default;
  explicit UrlReplyCollector(UrlReplyBody body) : body_(std::move(body)) {}

  void didReceiveResponse(UrlConnection& connection, const UrlResponse& response) override;
  void didReceiveData(UrlConnection& connection, const std::string& data) override;
  void didFinishLoading(UrlConnection& connection) override;
  void didFailWithError(UrlConnection& connection, const Error& error) override;

  // True once the load finished or failed.
  bool isDone() const { return done_; }
  const std::optional<UrlResponse>& response() const { return response_; }
  UrlReplyBody& body() { return body_; }
  const std::optional<Error>& error() const { return error_; }

 private:
  UrlReplyBody body_;
  std::optional<UrlResponse> response_;
  std::optional<Error> error_;
  bool done_ = false;
};

}  // namespace plat
