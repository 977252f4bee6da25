#pragma once
// The one piece every HTTP layer gathers a reply with: the reply's head, the
// body in a `UrlReplyBody`, the failure, and the excerpt of a reply that
// goes to the log.
//
// A layer whose own delegate hears the connection takes the three steps
// itself (`begin`, `keep`, `end`) and keeps only its own errors: when the
// body cannot be kept (past its limit, a file that cannot be made or
// written) the step cancels the connection and answers false, with
// `error()` saying why; a body past its limit keeps nothing. A caller that
// waits for the whole reply (usually on a private run loop) makes the
// collector the connection's delegate instead, and reads the outcome once
// `isDone()`.
//
// Not locked: used on the thread its connection reports to (or under its
// owner's lock).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"
#include "platform/net/UrlConnectionDelegate.h"
#include "platform/net/UrlReplyBody.h"
#include "platform/net/UrlResponse.h"

namespace plat {

class UrlReplyCollector : public UrlConnectionDelegate {
 public:
  // What an excerpt of a reply may take of a log line.
  static constexpr std::size_t kExcerptBytes = 240;

  UrlReplyCollector() = default;
  explicit UrlReplyCollector(UrlReplyBody body) : body_(std::move(body)) {}

  // A reply begins (again, after a redirect or a challenge): keeps its head
  // and begins the body with the length it announces.
  [[nodiscard]] bool begin(UrlConnection& connection, const UrlResponse& response);
  // Keeps a chunk of the body.
  [[nodiscard]] bool keep(UrlConnection& connection, std::string_view chunk);
  // The reply ended: closes the body (a file stays).
  void end();

  // As the connection's delegate: the steps above, then the outcome.
  void didReceiveResponse(UrlConnection& connection, const UrlResponse& response) override;
  void didReceiveData(UrlConnection& connection, const std::string& data) override;
  void didFinishLoading(UrlConnection& connection) override;
  void didFailWithError(UrlConnection& connection, const Error& error) override;

  // True once the load finished or failed (as the connection's delegate).
  bool isDone() const { return done_; }
  const std::optional<UrlResponse>& response() const { return response_; }
  UrlReplyBody& body() { return body_; }
  const UrlReplyBody& body() const { return body_; }
  const std::optional<Error>& error() const { return error_; }

  // What the log may keep of a reply, or of any text that may carry one: at
  // most kExcerptBytes bytes, cut on a character boundary and then saying
  // the whole size, with the values of OAuth tokens and verifiers blanked.
  static std::string excerpt(std::string_view text);

 private:
  bool stop(UrlConnection& connection);

  UrlReplyBody body_;
  std::optional<UrlResponse> response_;
  std::optional<Error> error_;
  bool done_ = false;
};

}  // namespace plat
