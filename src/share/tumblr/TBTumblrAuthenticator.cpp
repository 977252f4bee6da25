/*
 * Runs the OAuth sign-in against the service named by the setting "TumblrWebServer". authenticate
 * fetches a request token, stores it with its secret and the caller's callback, and opens the
 * authorisation page. handleOpenURL later matches the returning URL against that stored token and
 * trades the verifier for an access token. xAuth trades a user name and password for an access
 * token in one POST. Each request is signed by signRequest with the stored consumer key, consumer
 * secret and current token pair, then sent through send on the authenticator's queue. The flow's
 * fields sit behind mutex_, and clearFlow resets them when a browser flow ends.
 */
#include "share/tumblr/TBTumblrAuthenticator.h"

#include "platform/core/Uuid.h"
#include "platform/net/Url.h"
#include "platform/store/Settings.h"
#include "platform/ui/Application.h"
#include "share/httpop/HTHTTPDataBody.h"
#include "share/httpop/HTHTTPOperation.h"
#include "share/httpop/HTHTTPOperationQueue.h"
#include "share/tumblr/TBFunctions.h"
#include "share/tumblr/TBOAuth.h"

// Threads: requests complete on the main loop (their blocks run there), so
// the flow's state changes only there; `signRequest` may run anywhere.

namespace tumblr {

namespace {

// The HTTP status becomes the error code; 0 is used when no request could be made at all.
plat::Error statusError(int status) {
  return plat::Error(kTBAuthenticationFailedDomain, status,
                     {{plat::kLocalizedDescriptionKey, plat::Value("The Tumblr sign-in request failed")}});
}

plat::Error deniedError() {
  return plat::Error(kTBPermissionDeniedDomain, 0,
                     {{plat::kLocalizedDescriptionKey, plat::Value("Tumblr access was not granted")}});
}

// Gives an empty string both when the key is missing and when its value is not a string, so
// callers treat an empty result as absent.
std::string field(const plat::Dictionary& d, const char* name) {
  auto it = d.find(name);
  return it != d.end() && it->second.isString() ? it->second.asString() : "";
}

// A response with no body parses as an empty dictionary.
plat::Dictionary parseFormResponse(httpop::HTHTTPOperation& op) { return TBParseQuery(op.responseData().value_or("")); }

std::string webServer() { return plat::Settings::shared().value("TumblrWebServer"); }

}  // namespace

TBTumblrAuthenticator& TBTumblrAuthenticator::sharedInstance() {
  static auto* instance = new TBTumblrAuthenticator;  // lives for the process, as its queue's work may
  return *instance;
}

TBTumblrAuthenticator::TBTumblrAuthenticator() : queue_(httpop::HTHTTPOperationQueue::create()) {}

TBTumblrAuthenticator::~TBTumblrAuthenticator() = default;

std::string TBTumblrAuthenticator::OAuthConsumerKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return consumerKey_;
}

void TBTumblrAuthenticator::setOAuthConsumerKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  consumerKey_ = key;
}

std::string TBTumblrAuthenticator::OAuthConsumerSecret() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return consumerSecret_;
}

void TBTumblrAuthenticator::setOAuthConsumerSecret(const std::string& secret) {
  std::lock_guard<std::mutex> lock(mutex_);
  consumerSecret_ = secret;
}

std::string TBTumblrAuthenticator::OAuthToken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return token_;
}

std::string TBTumblrAuthenticator::OAuthTokenSecret() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokenSecret_;
}

std::string TBTumblrAuthenticator::requestTokenURL(const std::string& urlScheme) {
  return webServer() + "/oauth/request_token?oauth_callback=" + TBEscapeValue(plat::Value(urlScheme + "://tumblr-authorize"));
}

std::string TBTumblrAuthenticator::authorizeURL(const std::string& requestToken) {
  return webServer() + "/oauth/authorize?oauth_token=" + TBEscapeValue(plat::Value(requestToken));
}

std::string TBTumblrAuthenticator::accessTokenURL() { return webServer() + "/oauth/access_token"; }

void TBTumblrAuthenticator::signRequest(httpop::HTHTTPOperation& op, const plat::Dictionary& postParameters) {
  // The four credentials are copied under the lock and the header is built outside it, so one
  // signature always uses one consistent set even if a setter runs at the same time.
  std::string key, secret, token, tokenSecret;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    key = consumerKey_, secret = consumerSecret_, token = token_, tokenSecret = tokenSecret_;
  }
  op.setValue("TBTumblrClient", "User-Agent");
  // Each call gets a fresh random nonce. The body parameters enter the signature, which is why
  // accessTokenPost passes the same dictionary it encodes into the body.
  op.setValue(TBOAuth::headerForURL(op.requestURL().absoluteString(), op.requestMethod(), postParameters,
                                    plat::Uuid::randomString(), key, secret, token, tokenSecret),
              "Authorization");
}

void TBTumblrAuthenticator::send(const std::shared_ptr<httpop::HTHTTPOperation>& op,
                                 std::function<void(httpop::HTHTTPOperation&)> finished,
                                 std::function<void(const plat::Error&)> failed) {
  // Both blocks run on the main queue, where the flow's state and the callbacks change.
  op->setPerformsBlocksOnMainQueue(true);
  op->setDidFinishLoadingBlock(std::move(finished));
  // A failure that carries no error of its own is reported as an authentication failure with code
  // 0.
  op->setDidFailBlock([failed = std::move(failed)](httpop::HTHTTPOperation& done) {
    failed(done.error().value_or(plat::Error(kTBAuthenticationFailedDomain, 0)));
  });
  queue_->addOperation(op);
}

void TBTumblrAuthenticator::authenticate(const std::string& urlScheme, TBAuthenticationCallback callback) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new flow starts without the previous token secret, so the request-token call is not signed
    // with it.
    tokenSecret_.clear();
  }
  // Failures call back with an empty token and secret. When this step succeeds, nothing is called
  // back yet: the callback waits for handleOpenURL.
  auto report = [callback](const plat::Error& error) {
    if (callback) callback("", "", error);
  };
  auto op = httpop::HTHTTPOperation::withURLString(requestTokenURL(urlScheme));
  if (!op) {
    report(statusError(0));
    return;
  }
  signRequest(*op, {});
  send(
      op,
      [this, callback, report](httpop::HTHTTPOperation& done) {
        // Any status other than 200, or a 200 reply without oauth_token, fails the flow with that
        // status as the error code.
        if (done.responseStatusCode() != 200) return report(statusError(done.responseStatusCode()));
        plat::Dictionary reply = parseFormResponse(done);
        std::string token = field(reply, "oauth_token");
        if (token.empty()) return report(statusError(done.responseStatusCode()));
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // The callback, the secret and the request token are stored together under one lock, so
          // handleOpenURL reads the callback and the token it must match as a pair.
          authCallback_ = callback;
          tokenSecret_ = field(reply, "oauth_token_secret");
          requestToken_ = token;
        }
        plat::Application::shared().openURL(authorizeURL(token));
      },
      report);
}

// Ends a browser flow. Both token fields, the awaited request token and the stored callback are
// dropped, so a later callback URL no longer matches.
void TBTumblrAuthenticator::clearFlow() {
  std::lock_guard<std::mutex> lock(mutex_);
  token_.clear();
  tokenSecret_.clear();
  requestToken_.clear();
  authCallback_ = nullptr;
}

std::shared_ptr<httpop::HTHTTPOperation> TBTumblrAuthenticator::accessTokenPost(const plat::Dictionary& parameters) {
  // Returns null when the address cannot form an operation. The parameters go both into the form
  // body and into the signature.
  auto op = httpop::HTHTTPOperation::withURLString(accessTokenURL());
  if (!op) return nullptr;
  op->setRequestMethod("POST");
  op->setRequestBody(httpop::HTHTTPDataBody::withData(TBBuildQuery(parameters), "application/x-www-form-urlencoded"));
  signRequest(*op, parameters);
  return op;
}

bool TBTumblrAuthenticator::handleOpenURL(const std::string& url) {
  auto parsed = plat::Url::parse(url);
  // A URL with any other host is not the sign-in callback and is left to other handlers.
  if (!parsed || parsed->hostName() != "tumblr-authorize") return false;
  plat::Dictionary query = TBParseQuery(parsed->query());
  TBAuthenticationCallback callback;
  std::string requestToken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    callback = authCallback_;
    requestToken = requestToken_;
  }
  // A callback for a token this flow did not ask for (a stale or forged
  // URL) is not this flow's: the flow keeps waiting for its own.
  if (!query.empty() && (requestToken.empty() || field(query, "oauth_token") != requestToken)) return false;
  // An empty query or a missing verifier is taken as the user refusing: the flow ends with
  // deniedError and the method returns false.
  std::string verifier = field(query, "oauth_verifier");
  if (query.empty() || verifier.empty()) {
    clearFlow();
    if (callback) callback("", "", deniedError());
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The access-token POST must be signed with the request token and its secret from the first
    // step, so the request token becomes token_ just before signing.
    token_ = requestToken;
  }
  auto op = accessTokenPost({{"oauth_verifier", verifier}});
  // Every ending clears the flow before calling back, so a flow started from inside the callback
  // is not wiped.
  auto finish = [this, callback](const std::string& token, const std::string& secret,
                                 const std::optional<plat::Error>& error) {
    clearFlow();
    if (callback) callback(token, secret, error);
  };
  if (!op) {
    finish("", "", statusError(0));
    // Returns true even on failure, because the URL was this flow's callback and the failure has
    // already gone to the callback.
    return true;
  }
  send(
      op,
      [finish](httpop::HTHTTPOperation& done) {
        if (done.responseStatusCode() != 200) return finish("", "", statusError(done.responseStatusCode()));
        plat::Dictionary reply = parseFormResponse(done);
        // A 200 reply without the token fields yields an empty token and secret with no error.
        finish(field(reply, "oauth_token"), field(reply, "oauth_token_secret"), std::nullopt);
      },
      [finish](const plat::Error& error) { finish("", "", error); });
  return true;
}

void TBTumblrAuthenticator::xAuth(const std::string& userName, const std::string& password,
                                  TBAuthenticationCallback callback) {
  auto report = [callback](const plat::Error& error) {
    if (callback) callback("", "", error);
  };
  // Checked before any request is made: an empty user name or password fails at once.
  if (userName.empty() || password.empty()) {
    report(plat::Error(kTBAuthenticationFailedDomain, 0,
                       {{plat::kLocalizedDescriptionKey, plat::Value("A user name and a password are needed")}}));
    return;
  }
  // The xAuth fields travel in the signed form body. The consumer key is read again under the
  // lock.
  auto op = accessTokenPost({{"x_auth_username", userName},
                             {"x_auth_password", password},
                             {"x_auth_mode", "client_auth"},
                             {"api_key", OAuthConsumerKey()}});
  if (!op) return report(statusError(0));
  send(
      op,
      [this, callback, report](httpop::HTHTTPOperation& done) {
        if (done.responseStatusCode() != 200) return report(statusError(done.responseStatusCode()));
        plat::Dictionary reply = parseFormResponse(done);
        std::string token = field(reply, "oauth_token"), secret = field(reply, "oauth_token_secret");
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // Unlike the browser flow, the access token stays stored here, so OAuthToken returns it
          // afterwards and later signatures use it.
          token_ = token;
          tokenSecret_ = secret;
        }
        if (callback) callback(token, secret, std::nullopt);
      },
      report);
}

}  // namespace tumblr
