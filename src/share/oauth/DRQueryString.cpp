#include "share/oauth/DRQueryString.h"

#include "platform/net/PercentEscape.h"

namespace share::oauth {
namespace {
// On top of what is never legal in a URL (the double quote, "%" and the
// blank among them): every reserved character.
constexpr std::string_view kEscaped = "!*'();:@&=+$,/?#[]";
}  // namespace

DRQueryDictionary DRDictionaryWithQueryString(std::string_view query) {
  DRQueryDictionary out;
  size_t pos = 0;
  while (pos <= query.size()) {
    size_t amp = query.find('&', pos);
    if (amp == std::string_view::npos) amp = query.size();
    std::string_view piece = query.substr(pos, amp - pos);
    if (!piece.empty()) {
      size_t eq = piece.find('=');
      // "a=b=c" holds the value "b": the piece splits at every "=".
      std::string_view raw = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
      raw = raw.substr(0, raw.find('='));
      out[std::string(piece.substr(0, eq))] = plat::percentUnescape(raw).value_or(std::string(raw));
    }
    pos = amp + 1;
  }
  return out;
}

std::string DRURLRepresentation(const DRQueryDictionary& dictionary) {
  std::string out;
  for (const auto& [key, value] : dictionary) {
    if (!out.empty()) out += '&';
    out += plat::percentEscape(key, kEscaped) + "=" + plat::percentEscape(value, kEscaped);
  }
  return out;
}

}  // namespace share::oauth
