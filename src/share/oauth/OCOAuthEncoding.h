#pragma once
// The one percent-encoding of the OAuth layer (RFC 5849, section 3.6): UTF-8
// bytes, with only letters, digits and "-._~" left as they are and every
// other byte written as "%" and two upper-case hexadecimal digits. Names,
// values, both halves of the signing key and the parts of the signature base
// string all go through it. Pure, any thread.

#include <string>
#include <string_view>

namespace share::oauth {

// The characters legal in a URL that this encoding escapes as well.
inline constexpr std::string_view kOAuthEscapedCharacters = ":/?=,!$&'()*+;[]@#";

std::string stringByAddingURIPercentEscapes(std::string_view text);

}  // namespace share::oauth
