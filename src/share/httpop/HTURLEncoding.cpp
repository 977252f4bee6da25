/*
 * Builds percent-escaped query and form text from strings and dictionaries. encodedDictionary
 * walks the keys in sortedKeys order and hands each value to encodeObject, which recurses into
 * nested dictionaries and arrays and appends one "name=value" pair per leaf to a shared vector.
 * The pairs are then joined with "&", and the form variants run the same path before turning each
 * escaped space into "+".
 */
#include "share/httpop/HTURLEncoding.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/core/Format.h"
#include "platform/net/PercentEscape.h"

namespace httpop {

namespace {

// Scans left to right, so "a b c" escaped as "a%20b%20c" becomes "a+b+c"; the search resumes at
// the same index because the replacement is shorter than what it replaced.
std::string plusForSpace(std::string text) {
  for (size_t at = 0; (at = text.find("%20", at)) != std::string::npos;) text.replace(at, 3, "+");
  return text;
}

// Reals go through to_chars, which writes the shortest text that reads back as the same double, so
// 0.5 gives "0.5"; booleans and integers are written from asInt.
std::string numberText(const plat::Value& v) {
  if (v.type() == plat::Value::Type::Real) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v.asDouble()).ptr;
    return std::string(buffer, end);
  }
  return std::to_string(v.asInt());
}

// Case-insensitive order; keys equal but for case keep a fixed order.
bool keyBefore(const std::string& a, const std::string& b) {
  auto lower = [](unsigned char c) { return std::tolower(c); };
  bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
    return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
  });
  bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [&](char x, char y) {
    return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
  });
  // Case-folded order decides first. Only when neither key folds before the other, as with "Key"
  // and "key", does plain byte order decide, which puts "Key" first and gives sort a strict order.
  return less || (!greater && a < b);
}

}  // namespace

std::string HTURLEncoding::encodedString(const std::string& text) {
  return plat::percentEscape(text, plat::kUrlReservedCharacters);
}

std::string HTURLEncoding::formEncodedString(const std::string& text) { return plusForSpace(encodedString(text)); }

std::vector<std::string> HTURLEncoding::sortedKeys(const plat::Dictionary& dictionary) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : dictionary) keys.push_back(key);
  std::sort(keys.begin(), keys.end(), keyBefore);
  return keys;
}

std::string HTURLEncoding::encodedDictionary(const plat::Dictionary& dictionary) {
  std::vector<std::string> pairs;
  for (const auto& key : sortedKeys(dictionary)) encodeObject(dictionary.at(key), key, "", pairs);
  std::string out;
  for (size_t i = 0; i < pairs.size(); ++i) out += (i ? "&" : "") + pairs[i];
  return out;
}

std::string HTURLEncoding::formEncodedDictionary(const plat::Dictionary& dictionary) {
  return plusForSpace(encodedDictionary(dictionary));
}

void HTURLEncoding::encodeObject(const plat::Value& value, const std::string& key, const std::string& subKey,
                                 std::vector<std::string>& pairs) {
  // A null value or an empty key adds no pair, and nothing nested below it is added either.
  if (value.isNull() || key.empty()) return;
  std::string name = subKey.empty() ? encodedString(key) : encodedString(key) + "[" + encodedString(subKey) + "]";
  switch (value.type()) {
    case plat::Value::Type::Dictionary: {
      const auto& nested = value.asDictionary();
      for (const auto& sub : sortedKeys(nested))
        if (!sub.empty()) encodeObject(nested.at(sub), name, sub, pairs);
      return;
    }
    case plat::Value::Type::Array:
      for (const auto& element : value.asArray()) encodeObject(element, name + "[]", "", pairs);
      return;
    case plat::Value::Type::Bool:
    case plat::Value::Type::Integer:
    case plat::Value::Type::Real:
      pairs.push_back(name + "=" + numberText(value));
      return;
    case plat::Value::Type::String:
      pairs.push_back(name + "=" + encodedString(value.asString()));
      return;
    default:
      pairs.push_back(name + "=" + encodedString(plat::format("%@", value)));
      return;
  }
}

}  // namespace httpop
