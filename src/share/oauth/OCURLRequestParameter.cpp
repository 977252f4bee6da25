/*
 * Implements the pair type: its escaped "name=value" form, the order pairs are signed in, and
 * conversions between query text, pair lists and name-sorted dictionaries. Parsing decodes values,
 * and every string form escapes again through stringByAddingURIPercentEscapes.
 */
#include "share/oauth/OCURLRequestParameter.h"

#include "platform/core/Format.h"
#include "platform/net/PercentEscape.h"
#include "share/oauth/OCOAuthEncoding.h"

namespace share::oauth {

std::string OCURLRequestParameter::URLEncodedParameterString() const {
  // An absent value and an empty one both give "name=".
  return stringByAddingURIPercentEscapes(name_) + "=" + stringByAddingURIPercentEscapes(value_.value_or(""));
}

int OCURLRequestParameter::compare(const OCURLRequestParameter& other) const {
  // Byte order of UTF-8 is code-point order.
  if (int c = name_.compare(other.name_); c != 0) return c;
  // An absent value sorts as the empty string, so (a, absent) equals (a, "").
  return value_.value_or("").compare(other.value_.value_or(""));
}

std::string OCURLRequestParameter::describe(const char* className, const std::string& text) const {
  return plat::format("<%@: %p %@>", className, static_cast<const void*>(this), text);
}

std::string OCURLRequestParameter::description() const {
  return describe("OCURLRequestParameter", URLEncodedParameterString());
}

OCURLRequestParameters OCURLRequestParameter::parametersFromString(std::string_view text) {
  OCURLRequestParameters out;
  size_t pos = 0;
  // Empty text yields no pairs, and a trailing "&" adds none, because the loop stops once pos
  // reaches the end. "a&&b" does yield an empty-named pair between a and b.
  while (pos < text.size()) {
    size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) amp = text.size();
    std::string_view piece = text.substr(pos, amp - pos);
    size_t eq = piece.find('=');
    OCURLRequestParameter p;
    // When the piece has no "=", substr(0, npos) keeps the whole piece as the name. So "a=1&b"
    // gives (a, "1") and (b, absent).
    p.setName(std::string(piece.substr(0, eq)));
    if (eq != std::string_view::npos) {
      std::string_view raw = piece.substr(eq + 1);
      // A value whose escapes do not decode stays as it was sent.
      p.setValue(plat::percentUnescape(raw).value_or(std::string(raw)));
    }
    out.push_back(std::move(p));
    pos = amp + 1;
  }
  return out;
}

OCURLRequestParameters OCURLRequestParameter::parametersFromDictionary(const OCParameterDictionary& dictionary) {
  OCURLRequestParameters out;
  for (const auto& [name, value] : dictionary) out.emplace_back(name, value);
  return out;
}

OCParameterDictionary OCURLRequestParameter::parameterDictionaryFromString(std::string_view text) {
  OCParameterDictionary out;
  // Names stay as written, and a later name overwrites the earlier entry.
  for (auto& p : parametersFromString(text)) out[p.name()] = p.value().value_or("");
  return out;
}

std::string OCURLRequestParameter::parameterStringForParameters(const OCURLRequestParameters& parameters) {
  std::string out;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) out += '&';
    out += parameters[i].URLEncodedParameterString();
  }
  return out;
}

std::string OCURLRequestParameter::parameterStringForDictionary(const OCParameterDictionary& dictionary) {
  // The map's order makes this string sorted by the bytes of the names.
  return parameterStringForParameters(parametersFromDictionary(dictionary));
}

}  // namespace share::oauth
