#pragma once
// Query text ("name=value&name=value") built from and parsed into ordered
// name/value items. Escaping goes through `percentEscape` with the caller's
// extra set, so each service's rules stay its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct QueryItem {
  std::string name;
  // No value writes "name=" and is what a piece without "=" parses to.
  std::optional<std::string> value;
  bool operator==(const QueryItem&) const = default;
};
using QueryItems = std::vector<QueryItem>;

enum class SpaceEncoding : std::uint8_t { Percent20, Plus };

// Items in order as "name=value" joined by "&", name and value escaped with
// `extraEscaped`; `SpaceEncoding::Plus` writes spaces as "+" (form bodies).
// No items give the empty text.
std::string buildQuery(const QueryItems& items, std::string_view extraEscaped,
                       SpaceEncoding spaces = SpaceEncoding::Percent20);

enum class QueryDecoding : std::uint8_t { None, Values, NamesAndValues };

// Lenient reading: split at "&", then at the first "="; a piece without "="
// is an item without value; empty pieces are skipped. Decoded parts whose
// escapes are malformed stay as they stand. Empty text gives no items.
QueryItems parseQuery(std::string_view text, QueryDecoding decoding = QueryDecoding::Values);

// Strict reading of a service's reply: every piece must be exactly one
// name, "=" and a value (a piece without "=" or with a second "=" refuses the
// whole text); nothing is decoded. Empty text gives nothing.
std::optional<QueryItems> parseQueryStrict(std::string_view text);

}  // namespace plat
