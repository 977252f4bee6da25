/*
 * Runs one signed request either through a blocking send or through a connection whose Delegate
 * feeds the reply back. Both paths end in interrogateResponseForOAuthData, which reads the decoded
 * text and moves the store's tokens. After that, the asynchronous path calls the internal action
 * or the public action, or on error the failure action. During a load the Delegate holds the
 * loader and the loader holds the connection, until release() drops both.
 */
#include "share/oauth/OCOAuthAPIRequestLoader.h"

#include "platform/core/Assert.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlReplyCollector.h"
#include "share/oauth/DRResponseEncoding.h"
#include "share/oauth/OCOAuthConnection.h"
#include "share/oauth/OCOAuthCredentialConcreteStore.h"
#include "share/oauth/OCOAuthNotifications.h"

namespace share::oauth {

// Runs on the loader's run loop. Holds the loader until the load ends.
class OCOAuthAPIRequestLoader::Delegate : public plat::UrlConnectionDelegate {
 public:
  explicit Delegate(std::shared_ptr<OCOAuthAPIRequestLoader> loader) : loader_(std::move(loader)) {}
  // Redirects are followed unchanged (the default).
  // A challenge is declined, so the 401 reply loads and is read for its
  // problem instead of the load waiting for an answer.
  void didReceiveAuthenticationChallenge(plat::UrlConnection& c, const plat::UrlAuthenticationChallenge&) override {
    c.continueWithoutCredential();
  }
  void didReceiveResponse(plat::UrlConnection& c, const plat::UrlResponse& r) override {
    // A new response resets the cached text, so the body is decoded again with this response's
    // encoding.
    loader_->response_.urlResponse = r;
    loader_->responseString_.reset();
    (void)reply_.begin(c, r);  // in memory: cannot fail
  }
  // A reply past the body's limit fails the load as a broken connection does.
  void didReceiveData(plat::UrlConnection& c, const std::string& data) override {
    // release() runs before didFail, so the loader has no connection by the time the failure
    // action sees it.
    if (!reply_.keep(c, data)) release()->didFail(*reply_.error());
  }
  void didFinishLoading(plat::UrlConnection&) override {
    reply_.end();
    loader_->data_ = reply_.body().takeData();
    release()->didFinish();
  }
  void didFailWithError(plat::UrlConnection&, const plat::Error& e) override { release()->didFail(e); }

 private:
  // Moves the loader out so the Delegate no longer keeps it alive, and drops its connection; the
  // returned pointer keeps the loader alive through the callback.
  std::shared_ptr<OCOAuthAPIRequestLoader> release() {
    auto loader = std::move(loader_);
    loader->connection_.reset();
    return loader;
  }
  std::shared_ptr<OCOAuthAPIRequestLoader> loader_;
  plat::UrlReplyCollector reply_;
};

// The constructor is private and the Delegate calls shared_from_this, so every loader must come
// from here, owned by a shared_ptr.
std::shared_ptr<OCOAuthAPIRequestLoader> OCOAuthAPIRequestLoader::create(
    std::shared_ptr<OCOAuthCredentialConcreteStore> credentials, OCOAuthURLRequest request, plat::RunLoop* loop) {
  return std::shared_ptr<OCOAuthAPIRequestLoader>(
      new OCOAuthAPIRequestLoader(std::move(credentials), std::move(request), loop));
}

OCOAuthAPIRequestLoader::OCOAuthAPIRequestLoader(std::shared_ptr<OCOAuthCredentialConcreteStore> credentials,
                                                 OCOAuthURLRequest request, plat::RunLoop* loop)
    : credentials_(std::move(credentials)), request_(std::move(request)), loop_(loop) {}

OCOAuthAPIRequestLoader::~OCOAuthAPIRequestLoader() {
  if (connection_) connection_->cancel();
}

void OCOAuthAPIRequestLoader::cancel() {
  if (auto c = std::move(connection_)) c->cancel();
}

void OCOAuthAPIRequestLoader::loadSynchronously(bool synchronously) {
  VX_ASSERT(credentials_ != nullptr, "Unable to load without valid credentials");
  VX_ASSERT(credentials_->consumerKey().has_value(), "Unable to load, credentials contain no consumer key");
  error_.reset();
  data_.clear();
  responseString_.reset();
  if (synchronously) {
    // Blocks; the response metadata lands in response_, so the encoding and the status are known
    // to the token reading below.
    auto body = OCOAuthConnection::sendSynchronousRequest(request_, *credentials_, &response_);
    if (!body) {
      error_ = body.error();
      return;
    }
    data_ = *body;
    // Synchronous loads still read tokens and post notifications, but they call no action.
    interrogateResponseForOAuthData();
    return;
  }
  auto connection =
      OCOAuthConnection::connectionWithRequest(request_, std::make_shared<Delegate>(shared_from_this()), *credentials_, loop_);
  if (!connection) {
    // A connection that cannot be made fails at once, and the failure action runs before
    // loadSynchronously returns.
    didFail(connection.error());
    return;
  }
  connection_ = *connection;
}

void OCOAuthAPIRequestLoader::didFinish() {
  // Tokens are moved in the store before any action runs, so an internal action can already read
  // the stored token and oauthParameters.
  interrogateResponseForOAuthData();
  // An internal action replaces the public one: when it is set, action_ is never called.
  if (internalAction_)
    internalAction_(*this, data_);
  else if (action_)
    action_(request_.url(), responseString());
}

void OCOAuthAPIRequestLoader::didFail(const plat::Error& error) {
  error_ = error;
  if (failureAction_) failureAction_(*this, error);
}

const std::string& OCOAuthAPIRequestLoader::responseString() {
  if (!responseString_) {
    std::string encoding = response_.urlResponse ? DRResponseEncoding(*response_.urlResponse) : "UTF-8";
    // Decoding runs once per response; a body that is invalid in the named encoding caches "".
    responseString_ = DRDecodeText(data_, encoding).value_or("");
  }
  return *responseString_;
}

void OCOAuthAPIRequestLoader::interrogateResponseForOAuthData() {
  const std::string& text = responseString();
  // Needs at least six characters starting with "oauth": "oauth" alone, or "token=x", is left
  // unread.
  if (text.size() < 6 || text.compare(0, 5, "oauth") != 0) return;
  auto parameters = OCURLRequestParameter::parameterDictionaryFromString(text);
  response_.oauthParameters = parameters;
  plat::Dictionary info;
  for (const auto& [name, value] : parameters) info[name] = value;
  auto& center = plat::NotificationCenter::defaultCenter();
  OCOAuthCredentialConcreteStore& store = *credentials_;
  const void* sender = credentials_.get();

  const bool unauthorised = response_.urlResponse && response_.urlResponse->statusCode == 401;
  // A 401 counts as a problem whatever its text, as long as the text passed the "oauth" prefix
  // check.
  if (unauthorised || text.compare(0, 13, "oauth_problem") == 0) {
    auto problem = parameters.find("oauth_problem");
    // A problem reply without an oauth_problem key posts nothing.
    if (problem == parameters.end()) return;
    if (problem->second == "token_rejected") {
      // A rejected request token with no access token is cleared, so the next authenticate fetches
      // a new one. With both tokens or neither, only the general error is posted.
      if (store.requestToken() && !store.accessToken()) {
        store.setRequestToken(std::nullopt);
        store.setRequestTokenSecret(std::nullopt);
        center.post(OCOAuthNotificationRequestTokenRejected, sender, info);
      } else if (store.accessToken() && !store.requestToken()) {
        center.post(OCOAuthNotificationAccessTokenRejected, sender, info);
      }
    }
    center.post(OCOAuthNotificationErrorHasOccurred, sender, info);
    return;
  }

  // The store's tokens decide what a token reply means. With neither token, the reply is a request
  // token. With only a request token, the reply becomes the access token and the request token is
  // cleared. With only an access token, the reply replaces it as a refresh. With both, nothing is
  // stored or posted.
  if (text.compare(0, 11, "oauth_token") != 0 || !parameters.count("oauth_token")) return;
  const std::string token = parameters["oauth_token"];
  const std::optional<std::string> secret =
      parameters.count("oauth_token_secret") ? std::optional<std::string>(parameters["oauth_token_secret"]) : std::nullopt;
  const bool hasRequest = store.requestToken().has_value(), hasAccess = store.accessToken().has_value();
  if (!hasRequest && !hasAccess) {
    store.setRequestToken(token);
    store.setRequestTokenSecret(secret);
    center.post(OCOAuthNotificationRequestTokenReceived, sender, info);
  } else if (hasRequest && !hasAccess) {
    store.setRequestToken(std::nullopt);
    store.setRequestTokenSecret(std::nullopt);
    store.setAccessToken(token);
    store.setAccessTokenSecret(secret);
    center.post(OCOAuthNotificationAccessTokenReceived, sender, info);
  } else if (hasAccess && !hasRequest) {
    store.setAccessToken(token);
    store.setAccessTokenSecret(secret);
    center.post(OCOAuthNotificationAccessTokenRefreshed, sender, info);
  }
}

}  // namespace share::oauth
