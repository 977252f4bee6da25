/*
 * Keeps one OAuth credential store per linked user, each seeded from base_ with the app key, the
 * secret and PLAINTEXT signing, and persists them all as one version 3 keychain record. The
 * constructor runs migrate, which folds older keychain records and two legacy defaults entries
 * into stores_ and then saves once. linkUserId records a fresh nonce both in the defaults and in
 * pendingNonce_, then opens the app or the web screen. handleOpenURL consumes both copies and
 * stores the returned tokens only when both equal the callback's state.
 */
#include "share/dropbox/DRSession.h"

#include <cstdint>

#include "platform/core/Digest.h"
#include "platform/core/Format.h"
#include "platform/core/Uuid.h"
#include "platform/store/Settings.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "share/dropbox/DRConnectController.h"
#include "share/dropbox/DRConstants.h"
#include "share/oauth/DRLog.h"
#include "share/oauth/DRQueryString.h"

namespace share::dropbox {

using share::oauth::OCOAuthCredentialConcreteStore;
namespace oauth = share::oauth;

namespace {

constexpr const char* kNonceKey = "dropbox.sync.nonce";
constexpr const char* kLegacySingleKey = "kDRDropboxSavedCredentialsKey";
constexpr const char* kLegacyListKey = "kDRDropboxSavedCredentials";
// A version 1 record holds one token pair at top level; other versions hold a kUsersKey array of
// per-user entries.
constexpr const char* kVersionKey = "DRCredentialVersion";
constexpr const char* kUsersKey = "kDRDropboxUserCredentials";
constexpr const char* kUserIdKey = "kDRDropboxUserId";

// A function-local static, so the slot exists on first use and stays null until setSharedSession
// fills it.
std::shared_ptr<DRSession>& sharedSlot() {
  static std::shared_ptr<DRSession> session;
  return session;
}

// Any value that is not a string reads as empty text, so a malformed entry yields empty tokens
// instead of failing.
std::string sessionText(const plat::Value& v, const char* key) {
  const plat::Value& x = v[key];
  return x.isString() ? x.asString() : std::string();
}

}  // namespace

// base_ reads appKey_ and appSecret_ after they have been moved in; this works only because those
// members are declared before base_.
DRSession::DRSession(std::string appKey, std::string appSecret, std::string root,
                     std::shared_ptr<plat::Keychain> keychain)
    : appKey_(std::move(appKey)),
      appSecret_(std::move(appSecret)),
      root_(std::move(root)),
      base_{{oauth::kOCOAuthCredentialConsumerKey, appKey_},
            {oauth::kOCOAuthCredentialConsumerSecret, appSecret_},
            {oauth::kOCOAuthSignatureMethod, "PLAINTEXT"}},
      keychain_(std::move(keychain)) {
  migrate();
}

// The keychain record is read first and the older places are merged into
// it, so that saving a migrated entry never writes over users the record
// already holds. One save at the end writes the current layout.
void DRSession::migrate() {
  bool save = false;
  DRKeychain::Read read;
  if (auto record = keychain_.credentials(&read)) {
    plat::Value r(*record);
    // A record made for another app key is deleted, not loaded; the legacy defaults below may
    // still supply tokens.
    if (sessionText(r, oauth::kOCOAuthCredentialConsumerKey) != appKey_) {
      (void)keychain_.deleteCredentials();
    } else if (r[kVersionKey].asInt() == 1) {
      setAccessToken(sessionText(r, oauth::kOCOAuthCredentialAccessToken),
                     sessionText(r, oauth::kOCOAuthCredentialAccessTokenSecret), kDRUnknownUserId);
      save = true;
    } else {
      // A version 2 record is loaded and marked to be rewritten as version 3. A version 3 record
      // is saved again only if a legacy entry below adds users.
      for (const auto& user : r[kUsersKey].asArray())
        setAccessToken(sessionText(user, oauth::kOCOAuthCredentialAccessToken),
                       sessionText(user, oauth::kOCOAuthCredentialAccessTokenSecret), sessionText(user, kUserIdKey));
      save = r[kVersionKey].asInt() < 3;
    }
  }

  auto& defaults = plat::UserDefaults::standard();
  plat::Value single = defaults.objectForKey(kLegacySingleKey);
  // Each legacy entry is removed even when it is not a dictionary or names another app key, so it
  // is read at most once.
  if (!single.isNull()) {
    if (single.isDictionary() && sessionText(single, oauth::kOCOAuthCredentialConsumerKey) == appKey_) {
      setAccessToken(sessionText(single, oauth::kOCOAuthCredentialAccessToken),
                     sessionText(single, oauth::kOCOAuthCredentialAccessTokenSecret), kDRUnknownUserId);
      save = true;
    }
    defaults.removeObjectForKey(kLegacySingleKey);
    defaults.synchronize();
  }
  plat::Value list = defaults.objectForKey(kLegacyListKey);
  if (!list.isNull()) {
    if (list.isDictionary() && sessionText(list, oauth::kOCOAuthCredentialConsumerKey) == appKey_) {
      for (const auto& user : list[kUsersKey].asArray())
        setAccessToken(sessionText(user, oauth::kOCOAuthCredentialAccessToken),
                       sessionText(user, oauth::kOCOAuthCredentialAccessTokenSecret), sessionText(user, kUserIdKey));
      save = true;
    }
    defaults.removeObjectForKey(kLegacyListKey);
    defaults.synchronize();
  }
  // setAccessToken changed only memory above; this single save writes every merged user.
  if (save) saveCredentials();
}

std::shared_ptr<DRSession> DRSession::sharedSession() { return sharedSlot(); }
void DRSession::setSharedSession(std::shared_ptr<DRSession> session) { sharedSlot() = std::move(session); }

void DRSession::updateAccessToken(const std::string& token, const std::string& secret, const std::string& userId) {
  setAccessToken(token, secret, userId);
  saveCredentials();
}

void DRSession::setAccessToken(const std::string& token, const std::string& secret, const std::string& userId) {
  auto& store = stores_[userId];
  if (!store) {
    store = std::make_shared<OCOAuthCredentialConcreteStore>(base_);
    // A real user replaces the placeholder. If stores_ holds only kDRUnknownUserId,
    // setAccessToken(t, s, "42") leaves only "42". This happens only when a store is created, not
    // when an existing one is updated.
    if (userId != kDRUnknownUserId) stores_.erase(kDRUnknownUserId);
  }
  store->setAccessToken(token);
  store->setAccessTokenSecret(secret);
}

// The keychain record is deleted rather than saved empty, and the anonymous store survives.
void DRSession::unlinkAll() {
  stores_.clear();
  (void)keychain_.deleteCredentials();
}

void DRSession::unlinkUserId(const std::string& userId) {
  stores_.erase(userId);
  saveCredentials();
}

std::shared_ptr<OCOAuthCredentialConcreteStore> DRSession::credentialStoreForUserId(
    const std::optional<std::string>& userId) {
  // An id without a store yields null and creates nothing. Without an id, the tokenless anonymous
  // store is made once and then reused.
  if (userId) {
    auto it = stores_.find(*userId);
    return it == stores_.end() ? nullptr : it->second;
  }
  if (!anonymous_) anonymous_ = std::make_shared<OCOAuthCredentialConcreteStore>(base_);
  return anonymous_;
}

std::vector<std::string> DRSession::userIds() const {
  std::vector<std::string> out;
  for (const auto& [id, store] : stores_) out.push_back(id);
  return out;
}

// The whole record is rebuilt from stores_. A missing token is written as empty text, and an empty
// stores_ still writes a record with an empty users array.
void DRSession::saveCredentials() {
  plat::Array users;
  for (const auto& [id, store] : stores_)
    users.push_back(plat::Dictionary{{kUserIdKey, id},
                                     {oauth::kOCOAuthCredentialAccessToken, store->accessToken().value_or("")},
                                     {oauth::kOCOAuthCredentialAccessTokenSecret, store->accessTokenSecret().value_or("")}});
  plat::Dictionary record{{oauth::kOCOAuthCredentialConsumerKey, appKey_}, {kVersionKey, 3}, {kUsersKey, users}};
  // A failure is logged by the keychain; the tokens stay in memory.
  (void)keychain_.setCredentials(record);
}

std::string DRSession::appScheme() const { return plat::format("db-%@", appKey_); }

bool DRSession::appConformsToScheme() const {
  const std::string configured = plat::Settings::shared().value("DropboxAppKey");
  return !configured.empty() && "db-" + configured == appScheme();
}

// Reads bytes 16 to 19 of the SHA-1 digest of the secret as a big-endian number and prints it with
// %x. For example, bytes 00 1a 2b 3c give "1a2b3c", with no leading zeros.
std::string DRSession::keyCheck() const {
  const std::string digest = plat::sha1(appSecret_);
  uint32_t tail = 0;
  for (int i = 16; i < 20; ++i) tail = (tail << 8) | static_cast<uint8_t>(digest[size_t(i)]);
  return plat::format("%x", tail);
}

void DRSession::linkUserId(const std::optional<std::string>& userId, plat::ViewController& controller) {
  // Without a matching scheme the callback could not reach this session, so linking stops with
  // only a log entry.
  if (!appConformsToScheme()) {
    oauth::DRLogErrorMessage("DropboxClient: unable to link; app isn't registered for correct URL scheme (%@)",
                             appScheme());
    return;
  }
  const std::string user = userId && *userId != kDRUnknownUserId ? plat::format("&u=%@", *userId) : "";
  // The nonce is synchronized to the defaults before the app or web page opens, and is also kept
  // in pendingNonce_; the callback must match both copies.
  const std::string nonce = plat::Uuid::randomString();
  auto& defaults = plat::UserDefaults::standard();
  defaults.setObject(nonce, kNonceKey);
  defaults.synchronize();
  pendingNonce_ = nonce;

  auto& app = plat::Application::shared();
  const std::string connect = plat::format("%@://%@/connect", "dbapi-2", kDRAPIVersion);
  // The Dropbox app is preferred whenever the system can open its connect URL.
  if (app.canOpenURL(connect)) {
    app.openURL(plat::format("%@?k=%@&s=%@&state=%@%@", connect, appKey_, keyCheck(), nonce, user));
    return;
  }
  const std::string page = plat::format("%@://%@/%@/connect_login?k=%@&s=%@&state=%@&easl=1%@", kDRProtocol,
                                        DRWebHost(), kDRAPIVersion, appKey_, keyCheck(), nonce, user);
  // shared_from_this throws std::bad_weak_ptr unless this session is owned by a std::shared_ptr.
  auto screen = DRConnectController::create(page, controller, shared_from_this());
  auto navigation = std::make_shared<plat::NavigationController>(screen);
  controller.presentViewController(navigation, true);
}

bool DRSession::handleOpenURL(const std::string& url) {
  const std::string prefix = plat::format("%@://%@/", appScheme(), kDRAPIVersion);
  if (url.compare(0, prefix.size(), prefix) != 0) return false;
  std::string rest = url.substr(prefix.size());
  std::string query;
  if (size_t q = rest.find('?'); q != std::string::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  const std::string action = rest.substr(0, rest.find('/'));
  if (action == "cancel") {
    oauth::DRLogInfoMessage("DropboxClient: user cancelled Dropbox link");
    // A cancel clears only the in-memory nonce; the defaults copy stays until the next connect
    // callback.
    pendingNonce_.reset();
    return false;
  }
  if (action != "connect") return false;

  auto params = oauth::DRDictionaryWithQueryString(query);
  auto& defaults = plat::UserDefaults::standard();
  const plat::Value stored = defaults.objectForKey(kNonceKey);
  // Both copies of the nonce are consumed before the check, so any connect callback ends the
  // pending link and a replayed URL fails. In a new process pendingNonce_ is empty, so even a
  // matching state is refused.
  defaults.removeObjectForKey(kNonceKey);
  defaults.synchronize();
  const std::optional<std::string> pending = std::move(pendingNonce_);
  pendingNonce_.reset();
  const std::string state = params["state"];
  if (!pending || !stored.isString() || stored.asString() != state || *pending != state) {
    oauth::DRLogErrorMessage("unable to verify link request");
    return false;
  }
  // The uid becomes the store's key, and the tokens are saved at once.
  updateAccessToken(params["oauth_token"], params["oauth_token_secret"], params["uid"]);
  return true;
}

}  // namespace share::dropbox
