#pragma once
// A URL load that signs its request first: the store's protocol pairs are
// added to the request and it is signed with the store's key and method.
// Loads run on the engine's thread; events reach the delegate on the given
// run loop. TLS peers are verified as the engine always does.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "platform/net/UrlConnection.h"
#include "share/oauth/OCOAuthURLResponse.h"

namespace plat {
class RunLoop;
}

namespace share::oauth {

class OCOAuthCredentialConcreteStore;
class OCOAuthURLRequest;

class OCOAuthConnection {
 public:
  // Signs and starts the load; an address that is no URL is an error.
  static plat::Result<std::shared_ptr<plat::UrlConnection>> connectionWithRequest(
      OCOAuthURLRequest& request, std::shared_ptr<plat::UrlConnectionDelegate> delegate,
      const OCOAuthCredentialConcreteStore& credentials, plat::RunLoop* loop = nullptr);

  // Signs, loads on a private run loop and waits: the body, with the
  // response head in `response`. Blocks the calling thread.
  static plat::Result<std::string> sendSynchronousRequest(OCOAuthURLRequest& request,
                                                          const OCOAuthCredentialConcreteStore& credentials,
                                                          OCOAuthURLResponse* response = nullptr);

  // Signs the request as a load does and gives the HTTP request.
  static plat::Result<plat::UrlRequest> signedRequest(OCOAuthURLRequest& request,
                                                      const OCOAuthCredentialConcreteStore& credentials);
};

}  // namespace share::oauth
