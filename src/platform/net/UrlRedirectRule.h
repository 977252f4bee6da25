#pragma once
// The one redirect policy of the program. Every HTTP layer asks it: the
// connection (`UrlConnection`, under the share clients, analytics and the web
// view) and the request library (`net::NetHTTPRequest`, under the store).
//
// - Followed: 301, 302, 303, 307 and 308 with a "Location". Any other 3xx
//   (300, 304, 305, 306) is the answer itself.
// - The method: 301, 302 and 303 make the next hop a GET without a body (a
//   HEAD stays a HEAD); 307 and 308 keep the method and the body.
// - At most `kMaxRedirects` hops; the next redirect fails the load.
// - Another origin (scheme, host or port differs) is reached only by a
//   request that carries neither a body nor a credential. A credential is
//   a header field of `kCredentialFields`, user info in the address, or an
//   OAuth field ("oauth_…") in the query; a signed form travels in the body,
//   so it is caught as a body without reading it. A load that carried one
//   (at any hop) is not followed there at all, whatever the status (even
//   where the hop would drop the body): the reply of an origin the caller
//   never named must not read as the answer. The connection fails with
//   `UrlErrorRedirectToOtherOrigin`; the request library keeps the 3xx as
//   its answer.
// - To the same origin a request goes on whole, as the status says.

#include <string>

#include "platform/net/HttpHeaders.h"
#include "platform/net/Url.h"
#include "platform/net/UrlRequest.h"

namespace plat {

class UrlRedirectRule {
 public:
  static constexpr int kMaxRedirects = 5;
  // The origin's credentials. A proxy's login is never the origin's: the
  // engine sends it to its proxy alone.
  static constexpr const char* kCredentialFields[] = {"Authorization", "Cookie"};

  // What the next hop sends after a redirect of `status`.
  struct Hop {
    std::string method;
    bool keepsBody = true;
  };

  static bool follows(int status);
  static Hop hop(int status, const std::string& method);
  static bool sameOrigin(const Url& a, const Url& b);
  // A credential in `headers` (the fields of kCredentialFields) or in `url`.
  static bool carriesCredential(const HttpHeaders& headers, const Url& url);
  // Whether a request to `from` may be sent on to `to`, in a load that has
  // (at any hop so far) or has not carried a body or a credential.
  static bool mayGo(const Url& from, const Url& to, bool carriedBodyOrCredential);
  // Removes the fields that describe a body that no longer goes along.
  static void dropBodyFields(HttpHeaders& headers);

  // For `UrlConnection`: the request HTTP makes of `request` answered with
  // `status` and a "Location" that resolves to `target`.
  static UrlRequest proposed(const UrlRequest& request, int status, const Url& target);
  // Whether `next` (as the delegate answered it) may be sent after `sent`,
  // in a load that began with `original`.
  static bool allows(const UrlRequest& original, const UrlRequest& sent, const UrlRequest& next);
};

}  // namespace plat
