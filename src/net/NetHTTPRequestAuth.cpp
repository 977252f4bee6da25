// Credentials of NetHTTPRequest: pre-emptive headers, answering an origin's
// 401 challenges (Basic and Digest), the session store shared by all
// requests, the in-memory credential store, and asking the delegate. A
// proxy's challenge never reaches here: the engine owns the proxy hop.
// Waiting for an answer happens on the worker without cancelledLock, so a
// cancel on the main thread never waits for a prompt.
#include <algorithm>

#include "net/NetHTTPRequest.h"
#include "net/detail/NetHTTPRequestImpl.h"
#include "platform/core/RunLoop.h"
#include "platform/net/CredentialStorage.h"

namespace net {

using Code = NetRequestErrorCode;

namespace {

// Answers an origin's 401 challenges and adds Authorization headers before any challenge.
// Credentials that worked are kept in one process-wide list of records, guarded by a recursive
// mutex. Each record keeps the authentication object, URL, scheme and realm alongside the
// credentials. Lookups try an exact URL match first, then the same host, port and scheme.
// attemptToApplyCredentialsAndResume parses the challenge, forgets credentials that were rejected,
// and searches the session list, the URL, the main request, the request's own fields and the
// credential storage. Only when none of these has credentials does it ask the delegate and block
// on authCv until retryUsingSuppliedCredentials or cancelAuthentication releases it.
struct SessionRecord {
  plat::HttpCredentials credentials;
  std::shared_ptr<plat::HttpAuthentication> authentication;
  std::optional<plat::Url> url;
  std::string scheme, realm;
};

struct SessionStores {
  std::recursive_mutex mutex;
  std::vector<SessionRecord> server;
};

SessionStores& stores() {
  // Allocated once and never destroyed, so the list stays usable even while statics are being torn
  // down.
  static auto& s = *new SessionStores();
  return s;
}

// Held around credential lookups and delegate prompts, so one request at a time looks up or
// prompts.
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
  }
  // Session cookies go with the credentials; setSessionCookies also deletes the old ones from the
  // shared cookie storage.
  setSessionCookies({});
}

void NetHTTPRequest::addBasicAuthenticationHeaderWithUsername(const std::string& user, const std::string& password) {
  Lock lock(cancelledLock_);
  // A header set here wins: applyAuthorizationHeader only adds session credentials when no
  // Authorization field exists yet.
  d_->requestHeaders.set("Authorization", plat::HttpAuthentication::basicHeaderValue(user, password));
}

std::optional<plat::HttpCredentials> NetHTTPRequest::findSessionCredentials() {
  auto& s = stores();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  const plat::Url& u = *d_->url;
  // A record with an empty realm matches any request. Before any response has arrived the realm is
  // not checked at all. After a challenge, the realm must equal it, e.g. "admin" never matches a
  // challenge for "users".
  auto realmOk = [&](const SessionRecord& r) {
    return r.realm.empty() || !d_->responseHeaders || r.realm == d_->authenticationRealm;
  };
  // The exact-URL pass runs first, so a record for this very path beats an earlier record for the
  // same host.
  for (const auto& r : s.server)
    if (r.url && r.url->absoluteString() == u.absoluteString() && realmOk(r)) return r.credentials;
  for (const auto& r : s.server)
    if (r.url && r.url->hostName() == u.hostName() && r.url->port() == u.port() && r.url->scheme() == u.scheme() &&
        realmOk(r))
      return r.credentials;
  return std::nullopt;
}

void NetHTTPRequest::storeSessionCredentials(const plat::HttpCredentials& c) {
  auto& s = stores();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto& list = s.server;
  // Erasing equal credentials first keeps one record per credential, and re-storing moves that
  // record to the end of the list.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const SessionRecord& r) { return r.credentials == c; }),
             list.end());
  SessionRecord r;
  r.credentials = c;
  r.authentication = d_->requestAuthentication;
  r.url = d_->url;
  // No challenge seen (credentials that worked unasked) means they were sent as Basic.
  r.scheme = d_->authenticationScheme.empty() ? "Basic" : d_->authenticationScheme;
  r.realm = d_->authenticationRealm;
  list.push_back(std::move(r));
}

void NetHTTPRequest::removeSessionCredentials(const plat::HttpCredentials& c) {
  auto& s = stores();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto& list = s.server;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const SessionRecord& r) { return r.credentials == c; }),
             list.end());
}

void NetHTTPRequest::applyAuthorizationHeader() {
  // Only requests that present credentials up front get a header here; everyone else waits for a
  // 401.
  if (!d_->shouldPresentCredentialsBeforeChallenge) return;
  std::optional<SessionRecord> record;
  if (d_->useSessionPersistance) {
    auto& s = stores();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The recursive mutex lets findSessionCredentials lock it again. The loop keeps the last
    // record whose credentials are equal.
    if (auto c = findSessionCredentials())
      for (const auto& r : s.server)
        if (r.credentials == *c) record = r;
  }
  // The request's own user and password go out as Basic only if there is no domain, the request
  // has not crossed hosts, and any session record is Basic too. A Digest record is applied by its
  // own authentication object at 113.
  if (!d_->username.empty() && !d_->password.empty() && d_->domain.empty() && !d_->crossedHost &&
      (!record || record->scheme == "Basic"))
    d_->requestHeaders.set("Authorization", plat::HttpAuthentication::basicHeaderValue(d_->username, d_->password));
  if (record && !d_->requestHeaders.contains("Authorization")) {
    if (record->authentication) {
      // A record that can no longer be applied is dropped, so later requests stop trying it.
      if (!record->authentication->apply(d_->requestHeaders, d_->method, d_->url->requestTarget(), record->credentials))
        removeSessionCredentials(record->credentials);
    } else {
      d_->requestHeaders.set("Authorization", plat::HttpAuthentication::basicHeaderValue(record->credentials.user,
                                                                                         record->credentials.password));
    }
  }
}

// Sources are tried in order: the URL's user info (unless the request crossed hosts), the main
// request, the request's own fields, then credential storage keyed by host, port, scheme and
// realm.
std::optional<plat::HttpCredentials> NetHTTPRequest::findCredentials() {
  plat::HttpCredentials c;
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
  // An empty user or password gives nothing. A URL with a user but no password therefore yields
  // nullopt without trying the later sources.
  if (c.user.empty() || c.password.empty()) return std::nullopt;
  return c;
}

bool NetHTTPRequest::applyCredentials(const plat::HttpCredentials& c) {
  auto& auth = d_->requestAuthentication;
  // Counted even when applying fails.
  d_->authenticationRetryCount++;
  if (!auth) return false;
  // Applied to the outgoing message, which is what the retry sends, not to requestHeaders.
  if (!auth->apply(d_->message.headers, d_->message.method, d_->message.url.requestTarget(), c)) {
    removeSessionCredentials(c);
    return false;
  }
  if (d_->useKeychainPersistance) {
    const plat::Url& u = *d_->url;
    plat::CredentialStorage::shared().setDefaultCredential(
        plat::ProtectionSpace{u.hostName(), u.port(), u.scheme(), auth->realm(), false}, c);
  }
  // Remembered so that a second 401 is recognised as a rejection of these credentials.
  d_->requestCredentials = c;
  if (d_->useSessionPersistance) storeSessionCredentials(c);
  return true;
}

bool NetHTTPRequest::askDelegateForCredentials() {
  // On the loop thread the delivered block could never run while this thread waited, so that
  // thread gets no prompt.
  if (d_->loop->isCurrentThread()) return false;
  {
    std::lock_guard<std::mutex> l(d_->authMutex);
    // authCondition 1 means a worker is waiting; 2 releases it.
    d_->authCondition = 1;
  }
  auto self = std::static_pointer_cast<NetHTTPRequest>(shared_from_this());
  // Stays true unless the delegate or queue declines, so "answered" also covers a
  // cancelAuthentication reply.
  auto answered = std::make_shared<std::atomic<bool>>(true);
  deliver([self, answered] {
    std::shared_ptr<NetHTTPRequestDelegate> d;
    std::shared_ptr<NetRequestQueueCallbacks> q;
    {
      Lock l(self->cancelledLock_);
      d = self->d_->delegate.lock();
      q = self->d_->queue.lock();
    }
    bool handled = false;
    // A live delegate takes precedence; the queue is only asked when there is none.
    if (d)
      handled = d->authenticationNeededForRequest(*self);
    else if (q)
      handled = q->authenticationNeededForRequest(*self);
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
    // Set back to waiting so the next prompt blocks again.
    d_->authCondition = 1;
  }
  if (!answered->load() || isCancelled()) return false;
  Lock lock(cancelledLock_);
  // cancelAuthentication sets an error, so a cancel reply ends as false here.
  return !d_->error && !(mainRequest_ && mainRequest_->error());
}

void NetHTTPRequest::retryUsingSuppliedCredentials() {
  std::lock_guard<std::mutex> l(d_->authMutex);
  d_->authCondition = 2;
  d_->authCv.notify_all();
}

void NetHTTPRequest::cancelAuthentication() {
  // The error is set before the wake-up, so the woken worker sees it and returns false.
  failWithError(netRequestError(Code::AuthenticationNeeded, "Authentication needed"));
  retryUsingSuppliedCredentials();
}

// Drops the challenged connection and applies `c` for the retry. False when
// they could not be applied; the request has then failed.
bool NetHTTPRequest::reloadWithCredentials(const plat::HttpCredentials& c) {
  // Keep the response head: the challenge answer is built from it.
  auto head = d_->responseHeaders;
  cancelLoad();
  d_->responseHeaders = head;
  if (!applyCredentials(c)) {
    failWithError(netRequestError(Code::InternalErrorWhileApplyingCredentials, "Failed to apply credentials to request"));
    return false;
  }
  // Cleared only once the credentials are on the message; a failure leaves the request failed
  // instead.
  d_->authenticationChallengeInProgress = false;
  return true;
}

void NetHTTPRequest::attemptToApplyCredentialsAndResume() {
  // Each pass parses the challenge again under the lock, so a pass after a prompt sees current
  // state.
  for (;;) {
    std::optional<plat::HttpCredentials> credentials;
    {
      Lock lock(cancelledLock_);
      if (d_->error || isCancelled()) return;
      if (!d_->responseHeaders) return;
      auto auth = plat::HttpAuthentication::fromResponse(*d_->responseHeaders, false);
      if (!auth) {
        cancelLoad();
        failWithError(netRequestError(Code::InternalErrorWhileApplyingCredentials,
                                      "Failed to get authentication object from response headers"));
        return;
      }
      d_->requestAuthentication = auth;
      d_->authenticationScheme = auth->scheme();
      d_->authenticationRealm = auth->realm();
      if (!auth->isValid()) {
        cancelLoad();
        failWithError(netRequestError(Code::AuthenticationNeeded, "Authentication needed"));
        return;
      }
      // Credentials already sent and challenged again were rejected: forget
      // them and ask anew (never send the same ones in a loop).
      auto& sent = d_->requestCredentials;
      // After a rejection, credentials stays empty, and this pass falls through to asking the
      // delegate.
      bool rejected = sent.has_value();
      if (rejected) {
        removeSessionCredentials(*sent);
        sent.reset();
        d_->username.clear();
        d_->password.clear();
      } else {
        std::lock_guard<std::recursive_mutex> prompt(promptLock());
        credentials = findSessionCredentials();
        if (!credentials) credentials = findCredentials();
      }
      if (credentials) {
        if (!reloadWithCredentials(*credentials)) return;
        // Released before startRequest, so the retry does not run inside this pass's lock.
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
      answered = askDelegateForCredentials();
    }
    if (answered) {
      Lock lock(cancelledLock_);
      if (auto c = findCredentials()) {
        if (!reloadWithCredentials(*c)) return;
        lock.unlock();
        startRequest();
        return;
      }
      // The delegate answered but left nothing usable. requestCredentials is empty now, so the
      // next pass searches the stores before prompting again.
      continue;
    }
    Lock lock(cancelledLock_);
    cancelLoad();
    // Reached when the delegate declined, the prompt was cancelled, or the call ran on the loop
    // thread.
    failWithError(netRequestError(Code::AuthenticationNeeded, "Authentication needed"));
    return;
  }
}

}  // namespace net
