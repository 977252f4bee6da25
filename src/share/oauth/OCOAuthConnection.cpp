/*
 * Signs an OAuth request from a credential store and then loads it, either as a started
 * asynchronous connection or as a blocking load that runs a private run loop until the reply
 * collector is done. Both load paths go through signedRequest, which adds the store's protocol
 * pairs to the caller's request object before signing it.
 */
#include "share/oauth/OCOAuthConnection.h"

#include "platform/core/RunLoop.h"
#include "platform/net/UrlReplyCollector.h"
#include "share/oauth/OCOAuthCredentialConcreteStore.h"
#include "share/oauth/OCOAuthURLRequest.h"

namespace share::oauth {
namespace {

// Gathers one synchronous load on its private loop. Authentication
// challenges are declined, so the 401 reply itself loads and nothing waits
// for an answer that never comes.
class SynchronousLoad : public plat::UrlReplyCollector {
 public:
  void didReceiveAuthenticationChallenge(plat::UrlConnection& c, const plat::UrlAuthenticationChallenge&) override {
    c.continueWithoutCredential();
  }
};

}  // namespace

plat::Result<plat::UrlRequest> OCOAuthConnection::signedRequest(OCOAuthURLRequest& request,
                                                                const OCOAuthCredentialConcreteStore& credentials) {
  // The protocol pairs are added to the request before signing so that the signature covers them;
  // the nonce and timestamp are made anew on each call.
  request.addParameters(credentials.oauthParameters());
  return request.urlRequestSignedWithSecret(credentials.signingKey(), credentials.signatureMethod());
}

plat::Result<std::shared_ptr<plat::UrlConnection>> OCOAuthConnection::connectionWithRequest(
    OCOAuthURLRequest& request, std::shared_ptr<plat::UrlConnectionDelegate> delegate,
    const OCOAuthCredentialConcreteStore& credentials, plat::RunLoop* loop) {
  // If signing fails, this returns early, so no connection is created or started.
  auto signedRequest = VX_TRY(OCOAuthConnection::signedRequest(request, credentials));
  auto connection = plat::UrlConnection::create(std::move(signedRequest), std::move(delegate), loop);
  connection->start();
  return connection;
}

plat::Result<std::string> OCOAuthConnection::sendSynchronousRequest(OCOAuthURLRequest& request,
                                                                    const OCOAuthCredentialConcreteStore& credentials,
                                                                    OCOAuthURLResponse* response) {
  // The loop lives in this stack frame; handing it to the connection makes the delegate's events
  // arrive on this thread, which runs it below in slices of up to one second.
  plat::RunLoop loop;
  auto load = std::make_shared<SynchronousLoad>();
  auto connection = VX_TRY(connectionWithRequest(request, load, credentials, &loop));
  while (!load->isDone()) loop.runUntil([&] { return load->isDone(); }, 1.0);
  // The loop goes with this call; the connection's thread may outlive it.
  connection->leaveLoop();
  // The response head is copied before the error check, so a caller can still read the status of a
  // reply that ended in an error.
  if (response) response->urlResponse = load->response();
  // An error from the load wins over any body that was gathered.
  if (load->error()) return *load->error();
  return load->body().takeData();
}

}  // namespace share::oauth
