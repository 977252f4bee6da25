#pragma once
// Percent-escaping of UTF-8 text for URLs and form bodies, with the set of
// extra characters to escape given by the caller (each signer and service
// client asks for its own set; see the constants below).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The characters that are legal in a URL but reserved by RFC 3986; passing
// them as the extra set leaves only letters, digits and "-._~" unescaped.
inline constexpr std::string_view kUrlReservedCharacters = ":/?#[]@!$&'()*+,;=";

// Every byte that is never legal in a URL (space, controls, non-ASCII bytes,
// "%", the double quote, "<", ">", "\\", "^", "`", "{", "|", "}") and every
// character of `extraEscaped` becomes "%" and two upper-case hex digits;
// everything else stays. With an empty set "&", "=", "/" and "~" stay.
std::string percentEscape(std::string_view text, std::string_view extraEscaped = {});

enum class PlusSign : std::uint8_t { Keep, AsSpace };

// Replaces every "%XY" by its byte. Nothing when an escape is malformed or the
// result is not valid UTF-8. With `PlusSign::AsSpace` a "+" reads as a space
// (form bodies).
std::optional<std::string> percentUnescape(std::string_view text, PlusSign plus = PlusSign::Keep);

// True when `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace plat
