/*
 * Turns parameter dictionaries into the escaped, sorted pair text used in signed requests and
 * links, reads such text back into a dictionary, and builds blog host names and paths.
 * TBBuildQuery and TBEscapeValue both turn values into text through valueText, so a number is
 * written the same way wherever it appears. TBParseQuery reads pair text back, but every value it
 * returns is a string.
 */
#include "share/tumblr/TBFunctions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/net/PercentEscape.h"
#include "platform/store/Settings.h"

namespace tumblr {

namespace {

// The extra characters handed to percentEscape for every value TBEscapeValue writes.
constexpr std::string_view kTumblrEscaped = "!*'();:@&=+$,/?%#[]";

// A real gets std::to_chars' shortest round-trip form (2.5 gives "2.5"), integers and bools go
// through asInt, and any other type such as null, array or dictionary gives empty text.
std::string valueText(const plat::Value& value) {
  switch (value.type()) {
    case plat::Value::Type::String: return value.asString();
    case plat::Value::Type::Real: {
      char buffer[64];
      return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.asDouble()).ptr);
    }
    case plat::Value::Type::Integer:
    case plat::Value::Type::Bool: return std::to_string(value.asInt());
    default: return "";
  }
}

// Orders by lowercased text and only on a tie falls back to plain byte order, so keys differing
// just in case still sort the same way every time: "b", "a", "A" sort as "A", "a", "b".
bool caseInsensitiveBefore(const std::string& a, const std::string& b) {
  auto lowered = [](const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  std::string la = lowered(a), lb = lowered(b);
  return la != lb ? la < lb : a < b;
}

}  // namespace

std::string TBEscapeValue(const plat::Value& value) { return plat::percentEscape(valueText(value), kTumblrEscaped); }

plat::Dictionary TBParseQuery(const std::string& text) {
  plat::Dictionary out;
  size_t start = 0;
  // The <= also reads the piece after the last "&"; an empty text or a trailing "&" yields an
  // empty piece, which has no "=" and is dropped.
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    start = end + 1;
    size_t eq = piece.find('=');
    if (eq == std::string::npos || piece.find('=', eq + 1) != std::string::npos) continue;
    std::string rawKey = piece.substr(0, eq), rawValue = piece.substr(eq + 1);
    // When decoding fails the raw, undecoded text is kept.
    std::string key = plat::percentUnescape(rawKey).value_or(rawKey);
    std::string value = plat::percentUnescape(rawValue).value_or(rawValue);
    auto it = out.find(key);
    if (it == out.end()) {
      out.emplace(key, plat::Value(value));
    } else if (it->second.isArray()) {
      plat::Array values = it->second.asArray();
      values.push_back(value);
      it->second = plat::Value(std::move(values));
    } else {
      it->second = plat::Value(plat::Array{it->second, plat::Value(value)});
    }
  }
  return out;
}

std::string TBBuildQuery(const plat::Dictionary& parameters) {
  std::vector<std::string> keys;
  // Empty keys and null values are skipped here, and null array elements are skipped in add:
  // {"tag": ["x", null, "y"], "": "z"} gives "tag=x&tag=y".
  for (const auto& [key, value] : parameters)
    if (!key.empty() && !value.isNull()) keys.push_back(key);
  std::sort(keys.begin(), keys.end(), caseInsensitiveBefore);
  std::string out;
  auto add = [&](const std::string& key, const plat::Value& value) {
    if (value.isNull()) return;
    if (!out.empty()) out += "&";
    out += TBEscapeValue(plat::Value(key)) + "=" + TBEscapeValue(value);
  };
  for (const auto& key : keys) {
    const plat::Value& value = parameters.at(key);
    if (value.isArray()) {
      for (const auto& element : value.asArray()) add(key, element);
    } else {
      add(key, value);
    }
  }
  return out;
}

std::optional<std::string> TBBlogHostName(const std::string& blogName) {
  if (blogName.empty()) return std::nullopt;
  // "staff" becomes "staff.<TumblrBlogDomain>", while "example.com" is returned unchanged.
  if (blogName.find('.') != std::string::npos) return blogName;
  return blogName + "." + plat::Settings::shared().value("TumblrBlogDomain");
}

std::string TBBlogPath(const std::string& hostName, const std::string& subPath) {
  return "blog/" + plat::percentEscape(hostName, plat::kUrlReservedCharacters) + "/" + subPath;
}

}  // namespace tumblr
