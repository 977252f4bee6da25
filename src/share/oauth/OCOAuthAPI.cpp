/*
 * Wraps one credential store and one authentication method behind calls that build signed loaders.
 * Each perform call resolves a method against a URL, turns the parameter dictionary into request
 * pairs, makes an OCOAuthAPIRequestLoader on the shared store and loop, attaches the callbacks and
 * starts it asynchronously. The dataFor calls run the same loader synchronously and return its
 * error or its raw body. Every loader signs through the shared store, so the signature scheme and
 * tokens set here reach each loader made from it.
 */
#include "share/oauth/OCOAuthAPI.h"

#include "platform/core/Assert.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/net/Url.h"
#include "share/oauth/OCOAuthAuthenticationMethod.h"
#include "share/oauth/OCOAuthSignatureParameter.h"
#include "share/oauth/OCOAuthURLAdditions.h"

namespace share::oauth {
namespace {

// Non-string values go in as their description text, so numbers and other values are sent as text.
OCURLRequestParameters pairsOf(const plat::Dictionary& parameters) {
  OCURLRequestParameters out;
  for (const auto& [name, value] : parameters)
    out.emplace_back(name, value.isString() ? value.asString() : value.description());
  return out;
}

[[noreturn]] void nilMethod(const std::string& url) {
  throw plat::Exception("OCOAuthNilMethodRequestException",
                        plat::format("Nil was passed as the method to be performed on %@", url));
}

// The method text resolved against the URL.
std::string resolve(const std::string& url, const std::string& method) {
  // When the URL does not parse or does not resolve the method, the two are joined with no
  // separator: "base" and "users" give "baseusers".
  auto base = plat::Url::parse(url);
  auto resolved = base ? base->resolve(method) : std::nullopt;
  return resolved ? resolved->absoluteString() : url + method;
}

// RsaSha1 and any other value fall through to "RSA-SHA1".
const char* schemeName(int scheme) {
  switch (scheme) {
    case OCOAuthAPI::Plaintext: return kOCOAuthSignatureMethodPlaintext;
    case OCOAuthAPI::HmacSha1: return kOCOAuthSignatureMethodHMACSHA1;
    default: return "RSA-SHA1";
  }
}

}  // namespace

// credentials_ is declared first, so the store is built from baseURL and authenticationURL before
// those parameters are moved into the members.
OCOAuthAPI::OCOAuthAPI(OCOAuthCredentialConcreteStore::Credentials credentials, std::string authenticationURL,
                       std::string baseURL, Options options)
    : credentials_(std::make_shared<OCOAuthCredentialConcreteStore>(std::move(credentials), baseURL,
                                                                   authenticationURL)),
      baseURL_(std::move(baseURL)),
      authenticationURL_(std::move(authenticationURL)),
      loop_(options.loop) {
  // Keychain and clock reach the store before the method is created, so the method and the first
  // load already see them.
  if (options.keychain) credentials_->setKeychain(options.keychain);
  if (options.clock) credentials_->setClock(options.clock);
  method_ = OCOAuthAuthenticationMethod::create(*this, authenticationURL_, std::move(options.configurationFile));
  // Runs only after method_ exists, and writes the HMAC-SHA1 name into the store as the default.
  setSignatureScheme(HmacSha1);
  // Comes last because authenticate uses method_ and asserts a consumer key in the store.
  if (options.autoStart) authenticate();
}

// Uses the one URL as both the sign-in URL and the base URL.
OCOAuthAPI::OCOAuthAPI(OCOAuthCredentialConcreteStore::Credentials credentials, std::string baseURL, Options options)
    : OCOAuthAPI(std::move(credentials), baseURL, baseURL, std::move(options)) {}

OCOAuthAPI::~OCOAuthAPI() = default;

void OCOAuthAPI::authenticate() {
  VX_ASSERT(credentials_->consumerKey().has_value(), "A Consumer Key is required for use of OAuth.");
  method_->authenticate();
}

void OCOAuthAPI::setSignatureScheme(int scheme) {
  signatureScheme_ = scheme;
  credentials_->setSignatureMethod(schemeName(scheme));
}

void OCOAuthAPI::discardCredentials() {
  credentials_->discardOAuthCredentials();
  // Only the state goes back to NotAuthenticated; the method and any refresh timer it runs are
  // left as they are.
  state_ = NotAuthenticated;
}

std::shared_ptr<OCOAuthAPIRequestLoader> OCOAuthAPI::makeLoader(const std::string& url,
                                                                const plat::Dictionary& parameters,
                                                                const std::string& httpMethod) {
  OCOAuthURLRequest request(url, pairsOf(parameters));
  request.setHTTPMethod(httpMethod);
  return OCOAuthAPIRequestLoader::create(credentials_, std::move(request), loop_);
}

std::shared_ptr<OCOAuthAPIRequestLoader> OCOAuthAPI::performMethod(const std::optional<std::string>& method,
                                                                   Action action, FailureAction failure) {
  return performMethod(method, baseURL_, {}, std::move(action), std::move(failure));
}

std::shared_ptr<OCOAuthAPIRequestLoader> OCOAuthAPI::performMethod(const std::optional<std::string>& method,
                                                                   const std::string& url,
                                                                   const plat::Dictionary& parameters, Action action,
                                                                   FailureAction failure,
                                                                   const std::string& httpMethod) {
  std::string address = method ? resolve(url, *method) : url;
  // Without a method the URL itself is performed; one of neither path nor
  // query names nothing to perform.
  if (!method && absoluteNormalizedString(url) != url) nilMethod(url);
  // The loader is started asynchronously and then returned; its connection's Delegate keeps it
  // alive until the load ends, even if the caller drops the result.
  auto loader = makeLoader(address, parameters, httpMethod);
  loader->setAction(std::move(action));
  loader->setFailureAction(std::move(failure));
  loader->loadSynchronously(false);
  return loader;
}

std::shared_ptr<OCOAuthAPIRequestLoader> OCOAuthAPI::performPOSTMethod(const std::optional<std::string>& method,
                                                                       const std::string& url,
                                                                       const plat::Dictionary& parameters,
                                                                       Action action, FailureAction failure) {
  return performMethod(method, url, parameters, std::move(action), std::move(failure), "POST");
}

std::shared_ptr<OCOAuthAPIRequestLoader> OCOAuthAPI::performURLRequest(const std::optional<plat::UrlRequest>& request,
                                                                       Action action, FailureAction failure) {
  // An empty request throws the same exception as a nil method, with "(null)" in place of a URL.
  if (!request) nilMethod("(null)");
  auto loader = OCOAuthAPIRequestLoader::create(credentials_, OCOAuthURLRequest(*request), loop_);
  loader->setAction(std::move(action));
  loader->setFailureAction(std::move(failure));
  loader->loadSynchronously(false);
  return loader;
}

plat::Result<std::string> OCOAuthAPI::dataForMethod(const std::string& method, const plat::Dictionary& parameters) {
  return dataForURL(baseURL_, method, parameters);
}

plat::Result<std::string> OCOAuthAPI::dataForURL(const std::string& url, const std::optional<std::string>& method,
                                                 const plat::Dictionary& parameters) {
  // Unlike performMethod there is no nil-method check: with no method the URL itself is loaded.
  auto loader = makeLoader(method ? resolve(url, *method) : url, parameters, "GET");
  loader->loadSynchronously(true);
  // The body is returned as raw bytes, not decoded text; a token reply still updates the store on
  // the way.
  if (loader->error()) return *loader->error();
  return loader->data();
}

}  // namespace share::oauth
