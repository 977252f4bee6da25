#pragma once
// A general OAuth 1.0/1.0a client: owns one account's credential store and
// its authentication method, runs the token exchange and loads signed API
// calls, asynchronously on its run loop (the main loop unless given) or
// synchronously on the calling thread. The service's addresses come from
// the caller and the method's configuration; nothing here names a host.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "platform/core/Value.h"
#include "share/oauth/OCOAuthAPIRequestLoader.h"
#include "share/oauth/OCOAuthCredentialConcreteStore.h"

namespace plat {
class RunLoop;
}

namespace share::oauth {

class OCOAuthAuthenticationMethod;

class OCOAuthAPI {
 public:
  enum SignatureScheme : int { Plaintext = 0, HmacSha1 = 1, RsaSha1 = 2 };
  enum AuthenticationState : int { NotAuthenticated = 0, Authenticated = 2 };

  struct Options {
    plat::RunLoop* loop = nullptr;
    // The method's configuration file contents; nothing reads the bundle's.
    std::optional<plat::Value> configurationFile;
    std::shared_ptr<plat::Keychain> keychain;
    std::shared_ptr<plat::Clock> clock;
    bool autoStart = true;
  };

  OCOAuthAPI(OCOAuthCredentialConcreteStore::Credentials credentials, std::string authenticationURL,
             std::string baseURL, Options options);
  OCOAuthAPI(OCOAuthCredentialConcreteStore::Credentials credentials, std::string baseURL, Options options);
  ~OCOAuthAPI();
  OCOAuthAPI(const OCOAuthAPI&) = delete;
  OCOAuthAPI& operator=(const OCOAuthAPI&) = delete;

  // Asserts a consumer key, then runs the method's next step.
  void authenticate();

  using Action = OCOAuthAPIRequestLoader::Action;
  using FailureAction = OCOAuthAPIRequestLoader::FailureAction;
  // GET of `method` resolved against the base URL.
  std::shared_ptr<OCOAuthAPIRequestLoader> performMethod(const std::optional<std::string>& method, Action action,
                                                         FailureAction failure = nullptr);
  // `method` resolved against `url` (or `url` itself without one) with the
  // pairs, by `httpMethod`. No method and a URL without path and query
  // throws plat::Exception "OCOAuthNilMethodRequestException".
  std::shared_ptr<OCOAuthAPIRequestLoader> performMethod(const std::optional<std::string>& method,
                                                         const std::string& url, const plat::Dictionary& parameters,
                                                         Action action, FailureAction failure = nullptr,
                                                         const std::string& httpMethod = "GET");
  std::shared_ptr<OCOAuthAPIRequestLoader> performPOSTMethod(const std::optional<std::string>& method,
                                                             const std::string& url, const plat::Dictionary& parameters,
                                                             Action action, FailureAction failure = nullptr);
  std::shared_ptr<OCOAuthAPIRequestLoader> performURLRequest(const std::optional<plat::UrlRequest>& request,
                                                             Action action, FailureAction failure = nullptr);
  // Synchronous GETs; block the calling thread.
  plat::Result<std::string> dataForMethod(const std::string& method, const plat::Dictionary& parameters = {});
  plat::Result<std::string> dataForURL(const std::string& url, const std::optional<std::string>& method,
                                       const plat::Dictionary& parameters);

  std::optional<std::string> credentialNamed(const std::string& name) const { return credentials_->credentialNamed(name); }
  plat::Result<void> setCredential(const std::string& value, const std::string& name) {
    return credentials_->setCredential(value, name);
  }
  plat::Result<void> removeCredentialNamed(const std::string& name) { return credentials_->removeCredentialNamed(name); }
  void discardCredentials();

  const std::shared_ptr<OCOAuthCredentialConcreteStore>& credentials() const { return credentials_; }
  const std::string& baseURL() const { return baseURL_; }
  const std::string& authenticationURL() const { return authenticationURL_; }
  OCOAuthAuthenticationMethod& authenticationMethod() const { return *method_; }
  int signatureScheme() const { return signatureScheme_; }
  // Also writes the method's name into the store.
  void setSignatureScheme(int scheme);
  int authenticationState() const { return state_; }
  void setAuthenticationState(int state) { state_ = state; }
  bool isAuthenticated() const { return state_ == Authenticated; }
  plat::RunLoop* loop() const { return loop_; }

  // A loader of a request to `url` with the pairs, on this API's store and
  // loop; not started.
  std::shared_ptr<OCOAuthAPIRequestLoader> makeLoader(const std::string& url, const plat::Dictionary& parameters,
                                                      const std::string& httpMethod);

 private:

  std::shared_ptr<OCOAuthCredentialConcreteStore> credentials_;
  std::string baseURL_, authenticationURL_;
  plat::RunLoop* loop_;
  std::shared_ptr<OCOAuthAuthenticationMethod> method_;
  int signatureScheme_ = HmacSha1;
  int state_ = NotAuthenticated;
};

}  // namespace share::oauth
