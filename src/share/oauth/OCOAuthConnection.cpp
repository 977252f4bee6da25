#include "share/oauth/OCOAuthConnection.h"

#include "platform/core/RunLoop.h"
#include "share/oauth/OCOAuthCredentialConcreteStore.h"
#include "share/oauth/OCOAuthURLRequest.h"

namespace share::oauth {
namespace {

// Gathers one synchronous load on its private loop. Authentication
// challenges are declined, so the 401 reply itself loads and nothing waits
// for an answer that never comes.
class SynchronousLoad : public plat::UrlConnectionDelegate {
 public:
  void didReceiveAuthenticationChallenge(plat::UrlConnection& c, const plat::UrlAuthenticationChallenge&) override {
    c.continueWithoutCredential();
  }
  void didReceiveResponse(plat::UrlConnection&, const plat::UrlResponse& r) override {
    response = r;
    body.clear();
  }
  void didReceiveData(plat::UrlConnection&, const std::string& data) override { body += data; }
  void didFinishLoading(plat::UrlConnection&) override { done = true; }
  void didFailWithError(plat::UrlConnection&, const plat::Error& e) override {
    error = e;
    done = true;
  }
  std::optional<plat::UrlResponse> response;
  std::string body;
  std::optional<plat::Error> error;
  bool done = false;
};

}  // namespace

plat::Result<plat::UrlRequest> OCOAuthConnection::signedRequest(OCOAuthURLRequest& request,
                                                                const OCOAuthCredentialConcreteStore& credentials) {
  request.addParameters(credentials.oauthParameters());
  return request.urlRequestSignedWithSecret(credentials.signingKey(), credentials.signatureMethod());
}

plat::Result<std::shared_ptr<plat::UrlConnection>> OCOAuthConnection::connectionWithRequest(
    OCOAuthURLRequest& request, std::shared_ptr<plat::UrlConnectionDelegate> delegate,
    const OCOAuthCredentialConcreteStore& credentials, plat::RunLoop* loop) {
  auto signedRequest = VX_TRY(OCOAuthConnection::signedRequest(request, credentials));
  auto connection = plat::UrlConnection::create(std::move(signedRequest), std::move(delegate), loop);
  connection->start();
  return connection;
}

plat::Result<std::string> OCOAuthConnection::sendSynchronousRequest(OCOAuthURLRequest& request,
                                                                    const OCOAuthCredentialConcreteStore& credentials,
                                                                    OCOAuthURLResponse* response) {
  plat::RunLoop loop;
  auto load = std::make_shared<SynchronousLoad>();
  auto connection = VX_TRY(connectionWithRequest(request, load, credentials, &loop));
  while (!load->done) loop.runUntil([&] { return load->done; }, 1.0);
  if (response) response->urlResponse = load->response;
  if (load->error) return *load->error;
  return load->body;
}

}  // namespace share::oauth
