#pragma once
// One signed load of the OAuth facade. A reply whose text begins with
// "oauth" is read for tokens and problems: token replies move the store's
// tokens on (in memory) and every outcome is announced as a notification
// (OCOAuthNotifications.h). Asynchronous loads deliver on the given run
// loop (the main loop when none) and keep the loader alive until they end.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "share/oauth/OCOAuthURLRequest.h"
#include "share/oauth/OCOAuthURLResponse.h"

namespace plat {
class RunLoop;
class UrlConnection;
}  // namespace plat

namespace share::oauth {

class OCOAuthCredentialConcreteStore;

class OCOAuthAPIRequestLoader : public std::enable_shared_from_this<OCOAuthAPIRequestLoader> {
 public:
  // For the facade's own steps: the loader and the body bytes.
  using InternalAction = std::function<void(OCOAuthAPIRequestLoader&, const std::string& data)>;
  // For any other caller: the request's URL and the body as text.
  using Action = std::function<void(const std::string& url, const std::string& responseString)>;
  using FailureAction = std::function<void(OCOAuthAPIRequestLoader&, const plat::Error&)>;

  static std::shared_ptr<OCOAuthAPIRequestLoader> create(std::shared_ptr<OCOAuthCredentialConcreteStore> credentials,
                                                         OCOAuthURLRequest request, plat::RunLoop* loop = nullptr);
  ~OCOAuthAPIRequestLoader();

  void setInternalAction(InternalAction a) { internalAction_ = std::move(a); }
  void setAction(Action a) { action_ = std::move(a); }
  void setFailureAction(FailureAction a) { failureAction_ = std::move(a); }

  // Asserts that the store has a consumer key. Synchronous loads block the
  // calling thread and call no action; their outcome is `result()`.
  void loadSynchronously(bool synchronously);
  void cancel();

  const std::shared_ptr<OCOAuthCredentialConcreteStore>& credentials() const { return credentials_; }
  const OCOAuthURLRequest& oauthRequest() const { return request_; }
  OCOAuthURLResponse& oauthResponse() { return response_; }
  const std::string& data() const { return data_; }
  // The body decoded with the encoding the response names (UTF-8 when it
  // names none); "" when it does not decode.
  const std::string& responseString();
  // The outcome of the last load: nothing while it runs.
  const std::optional<plat::Error>& error() const { return error_; }

  // Reads an "oauth..." reply for tokens and problems (see the file comment).
  void interrogateResponseForOAuthData();

 private:
  class Delegate;
  OCOAuthAPIRequestLoader(std::shared_ptr<OCOAuthCredentialConcreteStore> credentials, OCOAuthURLRequest request,
                          plat::RunLoop* loop);
  void didFinish();
  void didFail(const plat::Error& error);

  std::shared_ptr<OCOAuthCredentialConcreteStore> credentials_;
  OCOAuthURLRequest request_;
  plat::RunLoop* loop_;
  OCOAuthURLResponse response_;
  std::string data_;
  std::optional<std::string> responseString_;
  std::optional<plat::Error> error_;
  std::shared_ptr<plat::UrlConnection> connection_;
  InternalAction internalAction_;
  Action action_;
  FailureAction failureAction_;
};

}  // namespace share::oauth
