/*
 * Forwards to the platform percent-escaper, adding the URL-legal characters this encoding also
 * escapes.
 */
#include "share/oauth/OCOAuthEncoding.h"

#include "platform/net/PercentEscape.h"

namespace share::oauth {

std::string stringByAddingURIPercentEscapes(std::string_view text) {
  return plat::percentEscape(text, kOAuthEscapedCharacters);
}

}  // namespace share::oauth
