// Credentials of NetHTTPRequest: pre-emptive headers, answering 401 and 407
// challenges (Basic and Digest), the session stores shared by all requests,
// the in-memory credential store, and asking the delegate. Waiting for an
// answer happens on the worker without cancelledLock, so a cancel on the
// main thread never waits for a prompt.
#include <algorithm>

#include "net/NetHTTPRequest.h"
#include "net/detail/NetHTTPRequestImpl.h"
#include "platform/core/RunLoop.h"
#include "platform/net/CredentialStorage.h"

namespace net {

using Code = NetRequestErrorCode;

namespace {

struct SessionRecord {
  plat::HttpCredentials credentials;
  std::shared_ptr<plat::HttpAuthentication> authentication;
  std::optional<plat::Url> url;  // server records
  std::string host;              // proxy records
  int port = 0;
  std::string scheme, realm;
};

struct SessionStores {
  std::recursive_mutex mutex;
  std::vector<SessionRecord> server, proxy;
};

SessionStores& stores() {
  static auto& s = *new SessionStores();
  return s;
}

std::recursive_mutex& promptLock() {
  static auto& m = *new std::recursive_mutex();
  return m;
}

}  // namespace

void NetHTTPRequest::clearSession() {
  {
    auto& s = stores();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.server.clear();
    s.proxy.clear();
  }
  setSessionCookies({});
}

void NetHTTPRequest::addBasicAuthenticationHeaderWithUsername(const std::string& user, const std::string& password) {
  Lock lock(cancelledLock_);
  d_->requestHeaders.set("Authorization", plat::HttpAuthentication::basicHeaderValue(user, password));
}

std::optional<plat::HttpCredentials> NetHTTPRequest::findSessionCredentials(bool proxy) {
  auto& s = stores();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (proxy) {
    for (const auto& r : s.proxy)
      if (r.host == d_->proxyHost && r.port == d_->proxyPort) return r.credentials;
    return std::nullopt;
  }
  const plat::Url& u = *d_->url;
  auto realmOk = [&](const SessionRecord& r) {
    return r.realm.empty() || !d_->responseHeaders || r.realm == d_->authenticationRealm;
  };
  for (const auto& r : s.server)
    if (r.url && r.url->absoluteString() == u.absoluteString() && realmOk(r)) return r.credentials;
  for (const auto& r : s.server)
    if (r.url && r.url->hostName() == u.hostName() && r.url->port() == u.port() && r.url->scheme() == u.scheme() &&
        realmOk(r))
      return r.credentials;
  return std::nullopt;
}

void NetHTTPRequest::storeSessionCredentials(bool proxy, const plat::HttpCredentials& c) {
  auto& s = stores();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto& list = proxy ? s.proxy : s.server;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const SessionRecord& r) { return r.credentials == c; }),
             list.end());
  SessionRecord r;
  r.credentials = c;
  if (proxy) {
    r.authentication = d_->proxyAuthentication;
    r.host = d_->proxyHost;
    r.port = d_->proxyPort;
    r.scheme = d_->proxyAuthenticationScheme.empty() ? "Basic" : d_->proxyAuthenticationScheme;
  } else {
    r.authentication = d_->requestAuthentication;
    r.url = d_->url;
    r.scheme = d_->authenticationScheme.empty() ? "Basic" : d_->authenticationScheme;
    r.realm = d_->authenticationRealm;
  }
  list.push_back(std::move(r));
}

void NetHTTPRequest::removeSessionCredentials(bool proxy, const plat::HttpCredentials& c) {
  auto& s = stores();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto& list = proxy ? s.proxy : s.server;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const SessionRecord& r) { return r.credentials == c; }),
             list.end());
}

void NetHTTPRequest::applyAuthorizationHeader() {
  if (!d_->shouldPresentCredentialsBeforeChallenge) return;
  std::optional<SessionRecord> record;
  if (d_->useSessionPersistance) {
    auto& s = stores();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (auto c = findSessionCredentials(false))
      for (const auto& r : s.server)
        if (r.credentials == *c) record = r;
  }
  if (!d_->username.empty() && !d_->password.empty() && d_->domain.empty() && !d_->crossedHost &&
      (!record || record->scheme == "Basic"))
    d_->requestHeaders.set("Authorization", plat::HttpAuthentication::basicHeaderValue(d_->username, d_->password));
  if (record && !d_->requestHeaders.contains("Authorization")) {
    if (record->authentication) {
      if (!record->authentication->apply(d_->requestHeaders, d_->method, d_->url->requestTarget(), record->credentials))
        removeSessionCredentials(false, record->credentials);
    } else {
      d_->requestHeaders.set("Authorization", plat::HttpAuthentication::basicHeaderValue(record->credentials.user,
                                                                                         record->credentials.password));
    }
  }
  if (d_->useSessionPersistance) {
    auto& s = stores();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (const auto& r : s.proxy)
      if (r.host == d_->proxyHost && r.port == d_->proxyPort && r.authentication) {
        r.authentication->apply(d_->requestHeaders, d_->method, d_->url->requestTarget(), r.credentials);
        break;
      }
  }
}

std::optional<plat::HttpCredentials> NetHTTPRequest::findCredentials(bool proxy) {
  plat::HttpCredentials c;
  if (proxy) {
    if (mainRequest_ && !mainRequest_->d_->proxyUsername.empty()) {
      c = {mainRequest_->d_->proxyUsername, mainRequest_->d_->proxyPassword, mainRequest_->d_->proxyDomain};
    } else if (!d_->proxyUsername.empty()) {
      c = {d_->proxyUsername, d_->proxyPassword, d_->proxyDomain};
    } else if (auto stored = plat::CredentialStorage::shared().defaultCredential(
                   plat::ProtectionSpace{d_->proxyHost, d_->proxyPort, "", d_->proxyAuthenticationRealm, true})) {
      c = *stored;
    }
  } else {
    const plat::Url& u = *d_->url;
    if (!u.user().empty() && !d_->crossedHost) {
      c = {u.user(), u.password(), d_->domain};
    } else if (mainRequest_ && !mainRequest_->d_->username.empty()) {
      c = {mainRequest_->d_->username, mainRequest_->d_->password, mainRequest_->d_->domain};
    } else if (!d_->username.empty() && !d_->crossedHost) {
      c = {d_->username, d_->password, d_->domain};
    } else if (d_->useKeychainPersistance) {
      if (auto stored = plat::CredentialStorage::shared().defaultCredential(
              plat::ProtectionSpace{u.hostName(), u.port(), u.scheme(), d_->authenticationRealm, false}))
        c = *stored;
    }
  }
  if (c.user.empty() || c.password.empty()) return std::nullopt;
  return c;
}

bool NetHTTPRequest::applyCredentials(bool proxy, const plat::HttpCredentials& c) {
  auto& auth = proxy ? d_->proxyAuthentication : d_->requestAuthentication;
  (proxy ? d_->proxyAuthenticationRetryCount : d_->authenticationRetryCount)++;
  if (!auth) return false;
  if (!auth->apply(d_->message.headers, d_->message.method, d_->message.url.requestTarget(), c)) {
    removeSessionCredentials(proxy, c);
    return false;
  }
  if (d_->useKeychainPersistance) {
    const plat::Url& u = *d_->url;
    plat::ProtectionSpace space = proxy ? plat::ProtectionSpace{d_->proxyHost, d_->proxyPort, "", auth->realm(), true}
                                        : plat::ProtectionSpace{u.hostName(), u.port(), u.scheme(), auth->realm(), false};
    plat::CredentialStorage::shared().setDefaultCredential(space, c);
  }
  (proxy ? d_->proxyCredentials : d_->requestCredentials) = c;
  if (d_->useSessionPersistance) storeSessionCredentials(proxy, c);
  return true;
}

bool NetHTTPRequest::askDelegateForCredentials(bool proxy) {
  if (d_->loop->isCurrentThread()) return false;
  {
    std::lock_guard<std::mutex> l(d_->authMutex);
    d_->authCondition = 1;
  }
  auto self = std::static_pointer_cast<NetHTTPRequest>(shared_from_this());
  auto answered = std::make_shared<std::atomic<bool>>(true);
  deliver([self, proxy, answered] {
    std::shared_ptr<NetHTTPRequestDelegate> d;
    std::shared_ptr<NetRequestQueueCallbacks> q;
    {
      Lock l(self->cancelledLock_);
      d = self->d_->delegate.lock();
      q = self->d_->queue.lock();
    }
    bool handled = false;
    if (d)
      handled = proxy ? d->proxyAuthenticationNeededForRequest(*self) : d->authenticationNeededForRequest(*self);
    else if (q)
      handled = proxy ? q->proxyAuthenticationNeededForRequest(*self) : q->authenticationNeededForRequest(*self);
    if (!handled) {
      answered->store(false);
      std::lock_guard<std::mutex> l(self->d_->authMutex);
      self->d_->authCondition = 2;
      self->d_->authCv.notify_all();
    }
  });
  {
    std::unique_lock<std::mutex> l(d_->authMutex);
    d_->authCv.wait(l, [&] { return d_->authCondition == 2 || isCancelled(); });
    d_->authCondition = 1;
  }
  if (!answered->load() || isCancelled()) return false;
  Lock lock(cancelledLock_);
  return !d_->error && !(mainRequest_ && mainRequest_->error());
}

void NetHTTPRequest::retryUsingSuppliedCredentials() {
  std::lock_guard<std::mutex> l(d_->authMutex);
  d_->authCondition = 2;
  d_->authCv.notify_all();
}

void NetHTTPRequest::cancelAuthentication() {
  failWithError(netRequestError(Code::AuthenticationNeeded, "Authentication needed"));
  retryUsingSuppliedCredentials();
}

// Drops the challenged connection and applies `c` for the retry. False when
// they could not be applied; the request has then failed.
bool NetHTTPRequest::reloadWithCredentials(bool proxy, const plat::HttpCredentials& c) {
  // Keep the response head: the challenge answer is built from it.
  auto head = d_->responseHeaders;
  cancelLoad();
  d_->responseHeaders = head;
  if (!applyCredentials(proxy, c)) {
    failWithError(netRequestError(Code::InternalErrorWhileApplyingCredentials,
                                  proxy ? "Failed to apply proxy credentials to request"
                                        : "Failed to apply credentials to request"));
    return false;
  }
  d_->authenticationChallengeInProgress = false;
  return true;
}

void NetHTTPRequest::attemptToApplyCredentialsAndResume(bool proxy) {
  for (;;) {
    std::optional<plat::HttpCredentials> credentials;
    {
      Lock lock(cancelledLock_);
      if (d_->error || isCancelled()) return;
      if (!d_->responseHeaders) return;
      auto auth = plat::HttpAuthentication::fromResponse(*d_->responseHeaders, proxy);
      if (!auth) {
        cancelLoad();
        failWithError(netRequestError(Code::InternalErrorWhileApplyingCredentials,
                                      "Failed to get authentication object from response headers"));
        return;
      }
      (proxy ? d_->proxyAuthentication : d_->requestAuthentication) = auth;
      (proxy ? d_->proxyAuthenticationScheme : d_->authenticationScheme) = auth->scheme();
      (proxy ? d_->proxyAuthenticationRealm : d_->authenticationRealm) = auth->realm();
      if (!auth->isValid()) {
        cancelLoad();
        failWithError(netRequestError(Code::AuthenticationNeeded, "Authentication needed"));
        return;
      }
      // Credentials already sent and challenged again were rejected: forget
      // them and ask anew (never send the same ones in a loop).
      auto& sent = proxy ? d_->proxyCredentials : d_->requestCredentials;
      bool rejected = sent.has_value();
      if (rejected) {
        removeSessionCredentials(proxy, *sent);
        sent.reset();
        if (proxy) {
          d_->proxyUsername.clear();
          d_->proxyPassword.clear();
        } else {
          d_->username.clear();
          d_->password.clear();
        }
      } else {
        std::lock_guard<std::recursive_mutex> prompt(promptLock());
        credentials = findSessionCredentials(proxy);
        if (!credentials) credentials = findCredentials(proxy);
      }
      if (credentials) {
        if (!reloadWithCredentials(proxy, *credentials)) return;
        lock.unlock();
        startRequest();
        return;
      }
      d_->lastActivityTime.reset();
    }
    // Nothing stored: ask the delegate (main thread) while this worker waits.
    // The dialog of the phone has no counterpart here.
    bool answered;
    {
      std::lock_guard<std::recursive_mutex> prompt(promptLock());
      answered = askDelegateForCredentials(proxy);
    }
    if (answered) {
      Lock lock(cancelledLock_);
      if (auto c = findCredentials(proxy)) {
        if (!reloadWithCredentials(proxy, *c)) return;
        lock.unlock();
        startRequest();
        return;
      }
      continue;
    }
    Lock lock(cancelledLock_);
    cancelLoad();
    failWithError(netRequestError(Code::AuthenticationNeeded, "Authentication needed"));
    return;
  }
}

}  // namespace net
