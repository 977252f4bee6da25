#pragma once
// What an HTTP operation tells its delegate and its request body, step by
// step, on the thread of the step (most on the network thread). Every method
// has a default: override what you need.

#include <optional>

#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

namespace httpop {

class HTHTTPOperation;

// The steps that have a block of their own on the operation.
enum class HTHTTPEvent : unsigned char {
  WillStart,
  WillNeedNewBodyStream,
  WillSendRequestForAuthenticationChallenge,
  DidStart,
  DidReceiveResponse,
  DidReceiveData,
  DidSendData,
  DidFinishLoading,
  DidFail,
};

// An answer to a request about to be sent: the request to send, or none to
// refuse it.
struct HTRequestAnswer {
  std::optional<plat::UrlRequest> request;
};

class HTHTTPOperationDelegate {
 public:
  virtual ~HTHTTPOperationDelegate() = default;
  virtual void httpOperationWillStart(HTHTTPOperation&) {}
  virtual void httpOperationWillNeedNewBodyStream(HTHTTPOperation&) {}
  virtual void httpOperationWillSendRequestForAuthenticationChallenge(HTHTTPOperation&) {}
  virtual void httpOperationDidStart(HTHTTPOperation&) {}
  virtual void httpOperationDidReceiveResponse(HTHTTPOperation&) {}
  virtual void httpOperationDidReceiveData(HTHTTPOperation&) {}
  virtual void httpOperationDidSendData(HTHTTPOperation&) {}
  virtual void httpOperationDidFinishLoading(HTHTTPOperation&) {}
  virtual void httpOperationDidFail(HTHTTPOperation&) {}
  // Asked before the first request (no redirect response) and before each
  // redirect is followed. Nothing (the default) leaves the decision to the
  // others in line; an answer, even a refusal, takes part in it.
  virtual std::optional<HTRequestAnswer> httpOperationWillSendRequest(HTHTTPOperation&, const plat::UrlRequest&,
                                                                      const plat::UrlResponse* redirectResponse) {
    (void)redirectResponse;
    return std::nullopt;
  }
};

}  // namespace httpop
