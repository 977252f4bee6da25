#pragma once
// What a request may take along when the server sends it elsewhere. Every
// HTTP layer sends through `UrlConnection`, which asks this one rule at each
// redirect, so no adapter can carry a body or a credential to an origin its
// caller never named.
//
// To the same origin (scheme, host and port alike) a request goes on as HTTP
// says: 303, and 301 or 302 after a POST, become a GET without a body; 307
// and 308 keep the method and the body. To another origin the credential
// fields ("Authorization", "Cookie") stay behind, and two kinds of request
// are not sent at all: one that would still carry its body there, and one
// signed for its own address (OAuth: an "Authorization: OAuth" field, or an
// "oauth_signature" parameter in its query or form body), whose signature
// holds nowhere else. The connection then fails with
// `UrlErrorRedirectToOtherOrigin`.

#include "platform/net/Url.h"
#include "platform/net/UrlRequest.h"

namespace plat {

class UrlRedirectRule {
 public:
  static bool sameOrigin(const Url& a, const Url& b);
  // The request HTTP makes of `request` answered with `status` and a
  // "Location" that resolves to `target`.
  static UrlRequest proposed(const UrlRequest& request, int status, const Url& target);
  // Whether `next` (as the delegate answered it) may be sent after
  // `redirected`, in a load that began with `original`.
  static bool allows(const UrlRequest& original, const UrlRequest& redirected, const UrlRequest& next);
  static bool isSignedForItsAddress(const UrlRequest& request);
};

}  // namespace plat
