#pragma once
// The application's Dropbox identity (app key, secret, access root), the
// linked users' tokens with one signing store each, and account linking:
// through the Dropbox application when the system may open it, else the web
// sign-in screen; the answer comes back as a "db-<key>://1/…" callback.
// Tokens live in the keychain (DRKeychain), never in the defaults; the
// defaults hold only the state nonce of the link in progress. A callback is
// taken only for a link this process started and whose nonce it carries.
// Main thread.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpClientStream.h"
#include "share/dropbox/DRKeychain.h"
#include "share/oauth/OCOAuthCredentialConcreteStore.h"

namespace plat {
class ViewController;
}

namespace share::dropbox {

class DRSessionDelegate;

// Made with std::make_shared: the sign-in screen keeps its session.
class DRSession : public std::enable_shared_from_this<DRSession> {
 public:
  // Loads the stored tokens, migrating older records (defaults, keychain
  // versions 1 and 2) to the keychain record of version 3.
  DRSession(std::string appKey, std::string appSecret, std::string root,
            std::shared_ptr<plat::Keychain> keychain = nullptr);

  static std::shared_ptr<DRSession> sharedSession();
  static void setSharedSession(std::shared_ptr<DRSession> session);

  void updateAccessToken(const std::string& token, const std::string& secret, const std::string& userId);
  void setAccessToken(const std::string& token, const std::string& secret, const std::string& userId);
  bool isLinked() const { return !stores_.empty(); }
  void unlinkAll();
  void unlinkUserId(const std::string& userId);
  // The user's store (null when that user has none); the anonymous store
  // (no user token) without a user id.
  std::shared_ptr<share::oauth::OCOAuthCredentialConcreteStore> credentialStoreForUserId(
      const std::optional<std::string>& userId);
  std::vector<std::string> userIds() const;
  void saveCredentials();

  const std::string& root() const { return root_; }
  std::shared_ptr<DRSessionDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DRSessionDelegate> d) { delegate_ = std::move(d); }

  // Engine options of every request and sign-in page of this session (the
  // tests' trust anchors); peers are verified unless the options say otherwise.
  const plat::HttpStreamOptions& connectionOptions() const { return connectionOptions_; }
  void setConnectionOptions(plat::HttpStreamOptions o) { connectionOptions_ = std::move(o); }

  // "db-" + the app key.
  std::string appScheme() const;
  // Whether the configured app key (setting "DropboxAppKey") is this one,
  // so the callback scheme reaches this session.
  bool appConformsToScheme() const;

  // Starts a link; the screen comes up over `controller`.
  void linkUserId(const std::optional<std::string>& userId, plat::ViewController& controller);
  void linkFromController(plat::ViewController& controller) { linkUserId(std::nullopt, controller); }
  // True only for a verified "connect" callback of a link this process
  // started; the tokens are then stored.
  bool handleOpenURL(const std::string& url);

 private:
  std::string keyCheck() const;
  void migrate();

  std::string appKey_, appSecret_, root_;
  share::oauth::OCOAuthCredentialConcreteStore::Credentials base_;
  std::map<std::string, std::shared_ptr<share::oauth::OCOAuthCredentialConcreteStore>> stores_;
  std::shared_ptr<share::oauth::OCOAuthCredentialConcreteStore> anonymous_;
  std::weak_ptr<DRSessionDelegate> delegate_;
  DRKeychain keychain_;
  plat::HttpStreamOptions connectionOptions_;
  // The nonce of the link this process started, until its callback.
  std::optional<std::string> pendingNonce_;
};

}  // namespace share::dropbox
