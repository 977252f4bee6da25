#pragma once
// What a `UrlConnection` tells its delegate, on the run loop it was given.
// Every method has a default, so a delegate overrides what it needs.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

namespace plat {

class UrlConnection;

struct UrlProtectionSpace {
  std::string host;
  int port = 0;
  std::string realm, authenticationMethod;  // "Basic", "Digest"
};

struct UrlAuthenticationChallenge {
  UrlProtectionSpace protectionSpace;
  int previousFailureCount = 0;
  UrlResponse failureResponse;
};

class UrlConnectionDelegate {
 public:
  virtual ~UrlConnectionDelegate() = default;
  // Before following a redirect (`redirectResponse` set) the request to send;
  // nothing refuses the redirect, and the redirect response is then delivered
  // as the connection's response.
  virtual std::optional<UrlRequest> willSendRequest(UrlConnection&, const UrlRequest& request,
                                                    const UrlResponse* redirectResponse) {
    (void)redirectResponse;
    return request;
  }
  // The default continues without a credential, so the 401 response loads.
  virtual void didReceiveAuthenticationChallenge(UrlConnection& connection, const UrlAuthenticationChallenge& challenge);
  virtual void didReceiveResponse(UrlConnection&, const UrlResponse&) {}
  virtual void didReceiveData(UrlConnection&, const std::string&) {}
  virtual void didSendBodyData(UrlConnection&, int64_t bytesWritten, int64_t totalBytesWritten,
                               int64_t totalBytesExpectedToWrite) {
    (void)bytesWritten, (void)totalBytesWritten, (void)totalBytesExpectedToWrite;
  }
  virtual void didFinishLoading(UrlConnection&) {}
  virtual void didFailWithError(UrlConnection&, const Error&) {}
};

}  // namespace plat
