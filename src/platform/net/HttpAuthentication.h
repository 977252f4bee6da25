#pragma once
// An HTTP authentication challenge ("WWW-Authenticate" of a 401 or
// "Proxy-Authenticate" of a 407) and the header that answers it. Basic and
// Digest (MD5, qop "auth" or none) are answered; NTLM and Negotiate are not
// supported on this platform, so no object is made for them alone. Every
// value a Digest answer echoes is written as a quoted string with its `"`
// and `\` escaped; a challenge value holding CR, LF or NUL is not answered.

#include <memory>
#include <string>

#include "platform/net/HttpHeaders.h"

namespace plat {

struct HttpCredentials {
  std::string user, password, domain;
  bool operator==(const HttpCredentials&) const = default;
};

class HttpAuthentication {
 public:
  // The strongest challenge of the response this platform can answer
  // (Digest with qop "auth", then Digest without qop, then Basic), skipping
  // offers of another algorithm, of a qop without "auth" or with a value it
  // cannot echo; when there are only such, the first, invalid. Null when
  // the response offers neither Basic nor Digest.
  static std::shared_ptr<HttpAuthentication> fromResponse(const HttpHeaders& headers, bool proxy);

  const std::string& scheme() const { return scheme_; }
  const std::string& realm() const { return realm_; }
  bool isProxy() const { return proxy_; }
  // True for schemes that need an account domain (none of the supported).
  bool requiresAccountDomain() const { return false; }
  bool requiresUserNameAndPassword() const { return true; }
  bool isValid() const { return valid_; }

  // Sets "Authorization" (or "Proxy-Authorization") on `headers` for a
  // request of `method` to `target`. False when the credentials are unusable.
  bool apply(HttpHeaders& headers, const std::string& method, const std::string& target,
             const HttpCredentials& credentials);

  static std::string basicHeaderValue(const std::string& user, const std::string& password);

 private:
  std::string scheme_, realm_, nonce_, opaque_, qop_, algorithm_;
  bool proxy_ = false;
  bool valid_ = true;
  unsigned nonceCount_ = 0;
};

}  // namespace plat
