/*
 * Builds query text by escaping each name and value with percentEscape and optionally turning
 * escaped spaces into plus signs. Parses it by splitting on ampersands through forEachPiece,
 * either leniently with optional decoding or strictly with none.
 */
#include "platform/net/QueryText.h"

#include "platform/net/PercentEscape.h"

namespace plat {
namespace {

std::string escapePart(std::string_view text, std::string_view extra, SpaceEncoding spaces) {
  std::string out = percentEscape(text, extra);
  if (spaces == SpaceEncoding::Plus) {
    // A literal "%" comes out of percentEscape as "%25", so every "%20" found is an escaped space;
    // "a b" becomes "a+b".
    for (size_t at = out.find("%20"); at != std::string::npos; at = out.find("%20", at + 1)) out.replace(at, 3, "+");
  }
  return out;
}

std::string decodePart(std::string_view text, bool decode) {
  if (!decode) return std::string(text);
  auto decoded = percentUnescape(text);
  return decoded ? *decoded : std::string(text);
}

template <typename Fn>
void forEachPiece(std::string_view text, Fn&& fn) {
  size_t start = 0;
  // Using <= yields a final empty piece after a trailing "&": "a&" gives "a" and then "".
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    fn(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string buildQuery(const QueryItems& items, std::string_view extraEscaped, SpaceEncoding spaces) {
  std::string out;
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += '&';
    first = false;
    out += escapePart(item.name, extraEscaped, spaces);
    out += '=';
    if (item.value) out += escapePart(*item.value, extraEscaped, spaces);
  }
  return out;
}

QueryItems parseQuery(std::string_view text, QueryDecoding decoding) {
  QueryItems items;
  if (text.empty()) return items;
  // Values mode decodes only values; names are decoded only in NamesAndValues mode.
  bool names = decoding == QueryDecoding::NamesAndValues, values = decoding != QueryDecoding::None;
  forEachPiece(text, [&](std::string_view piece) {
    if (piece.empty()) return;
    size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      items.push_back({decodePart(piece, names), std::nullopt});
    } else {
      items.push_back({decodePart(piece.substr(0, eq), names), decodePart(piece.substr(eq + 1), values)});
    }
  });
  return items;
}

std::optional<QueryItems> parseQueryStrict(std::string_view text) {
  if (text.empty()) return std::nullopt;
  QueryItems items;
  bool ok = true;
  forEachPiece(text, [&](std::string_view piece) {
    size_t eq = piece.find('=');
    // A piece with no "=" (including the empty one after a trailing "&") or with two of them fails
    // the whole text.
    if (eq == std::string_view::npos || piece.find('=', eq + 1) != std::string_view::npos) {
      ok = false;
      return;
    }
    items.push_back({std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1))});
  });
  if (!ok) return std::nullopt;
  return items;
}

}  // namespace plat
