// Runs on the run loop the task was started in; every field is touched
// only there.
#include "analytics/TallyConnectionDelegate.h"

#include "analytics/TallyHTTPResponse.h"
#include "analytics/TallyHttpAsyncTask.h"
#include "analytics/TallyHttpAsyncTaskDelegate.h"
#include "analytics/TallyNetworkUtil.h"
#include "analytics/TallyUtil.h"
#include "platform/net/UrlConnection.h"

namespace analytics {

TallyConnectionDelegate::TallyConnectionDelegate(std::weak_ptr<TallyHttpAsyncTaskDelegate> taskDelegate,
                                                 std::weak_ptr<TallyHttpAsyncTask> task)
    : taskDelegate_(std::move(taskDelegate)), task_(std::move(task)),
      reply_(plat::UrlReplyBody(TallyHttpAsyncTask::kMaxResponseBodyBytes)) {}

TallyHTTPResponse TallyConnectionDelegate::constructResponse() const {
  const auto& response = reply_.response();
  return TallyHTTPResponse(response ? &*response : nullptr, reply_.body().data(), error_);
}

void TallyConnectionDelegate::connectionCanceled() {
  done_ = true;
  report(Outcome::Cancel);
}

std::optional<plat::UrlRequest> TallyConnectionDelegate::willSendRequest(plat::UrlConnection& connection,
                                                                         const plat::UrlRequest& request,
                                                                         const plat::UrlResponse* redirectResponse) {
  if (!redirectResponse) return request;
  // A redirect that turns the upload into a GET would answer 2xx without the
  // report ever arriving, and one that leaves https would send the report in
  // the clear: both are refused, so the redirect answer itself is the outcome.
  const plat::UrlRequest& original = connection.originalRequest();
  if (request.method != original.method || (original.url.isSecure() && !request.url.isSecure())) {
    TallyUtil::log(2, "Tally: redirect %d refused", redirectResponse->statusCode);
    return std::nullopt;
  }
  return request;
}

void TallyConnectionDelegate::didReceiveAuthenticationChallenge(plat::UrlConnection& connection,
                                                                const plat::UrlAuthenticationChallenge&) {
  // The collector needs no login; a credential offered to a challenge could
  // only go to someone who should not have it.
  connection.cancelChallenge();
}

void TallyConnectionDelegate::didReceiveResponse(plat::UrlConnection& connection, const plat::UrlResponse& response) {
  TallyUtil::log(2, "Tally: HTTP connection delegate received response[%@]", response.statusCode);
  (void)reply_.begin(connection, response);  // in memory: cannot fail
}

void TallyConnectionDelegate::didReceiveData(plat::UrlConnection& connection, const std::string& data) {
  if (done_ || reply_.keep(connection, data)) return;
  // The collector's answers are short: past the limit the rest is not read,
  // nor kept, and the status already received decides the outcome.
  finishWithStatus();
}

void TallyConnectionDelegate::didFinishLoading(plat::UrlConnection&) { finishWithStatus(); }

void TallyConnectionDelegate::finishWithStatus() {
  done_ = true;
  int status = reply_.response() ? reply_.response()->statusCode : 0;
  if (status >= 200 && status <= 299) {
    TallyNetworkUtil::setLastNetworkOperationError(std::nullopt);
    report(Outcome::Success);
    return;
  }
  TallyNetworkUtil::setLastNetworkOperationError(plat::Error(kFailedToLoadDomain, kFailedToLoadCode));
  report(Outcome::Failure);
}

void TallyConnectionDelegate::didFailWithError(plat::UrlConnection&, const plat::Error& error) {
  done_ = true;
  error_ = error;
  // A declined challenge is no network trouble.
  if (error.code() == plat::UrlErrorUserCancelledAuthentication) TallyNetworkUtil::setLastNetworkOperationError(std::nullopt);
  else TallyNetworkUtil::setLastNetworkOperationError(error);
  report(Outcome::Failure);
}

void TallyConnectionDelegate::report(Outcome outcome) {
  auto task = task_.lock();
  auto delegate = taskDelegate_.lock();
  if (task && delegate) {
    TallyHTTPResponse response = constructResponse();
    switch (outcome) {
      case Outcome::Success: delegate->requestSuccessful(*task, response); break;
      case Outcome::Failure: delegate->requestDidFail(*task, response); break;
      case Outcome::Cancel: delegate->requestDidCancel(*task, response); break;
    }
  }
  if (task) task->finished();
}

}  // namespace analytics
