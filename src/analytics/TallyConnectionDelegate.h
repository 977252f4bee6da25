#pragma once
// Collects the answer of one analytics HTTP task from its URL connection and
// reports the outcome to the task's delegate, on the connection's run loop.
// Keeps the last network error of the client's network state up to date.
// The body is read up to the task's limit; past it the load is cancelled,
// the body dropped, and the status decides the outcome.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/net/UrlConnectionDelegate.h"
#include "platform/net/UrlReplyCollector.h"
#include "platform/net/UrlResponse.h"

namespace analytics {

class TallyHTTPResponse;
class TallyHttpAsyncTask;
class TallyHttpAsyncTaskDelegate;

class TallyConnectionDelegate final : public plat::UrlConnectionDelegate {
 public:
  static constexpr const char* kFailedToLoadDomain = "Failed to load url";
  static constexpr long kFailedToLoadCode = 4;

  TallyConnectionDelegate(std::weak_ptr<TallyHttpAsyncTaskDelegate> taskDelegate, std::weak_ptr<TallyHttpAsyncTask> task);

  bool isDone() const { return done_; }
  const std::string& body() const { return reply_.body().data(); }
  TallyHTTPResponse constructResponse() const;
  void connectionCanceled();

  std::optional<plat::UrlRequest> willSendRequest(plat::UrlConnection& connection, const plat::UrlRequest& request,
                                                  const plat::UrlResponse* redirectResponse) override;
  void didReceiveAuthenticationChallenge(plat::UrlConnection& connection,
                                         const plat::UrlAuthenticationChallenge& challenge) override;
  void didReceiveResponse(plat::UrlConnection& connection, const plat::UrlResponse& response) override;
  void didReceiveData(plat::UrlConnection& connection, const std::string& data) override;
  void didFinishLoading(plat::UrlConnection& connection) override;
  void didFailWithError(plat::UrlConnection& connection, const plat::Error& error) override;

 private:
  enum class Outcome { Success, Failure, Cancel };
  // 2xx is success; anything else fails with "Failed to load url".
  void finishWithStatus();
  void report(Outcome outcome);

  std::weak_ptr<TallyHttpAsyncTaskDelegate> taskDelegate_;
  std::weak_ptr<TallyHttpAsyncTask> task_;
  plat::UrlReplyCollector reply_;
  bool done_ = false;
  std::optional<plat::Error> error_;  // the connection's failure
};

}  // namespace analytics
