/*
 * Joins a sorted map of string pairs into form text. std::map iterates in key order, so
 * {"b":"2","a":"1"} gives "a=1&b=2"; an empty map gives "".
 */
#include "share/httpop/FHHTTPFormExtensions.h"

#include "platform/net/PercentEscape.h"

namespace httpop {

namespace {
constexpr std::string_view kFormSeparators = "&=+";
}

std::string dataAsWWWURLEncodedFormFromDictionary(const std::map<std::string, std::string>& dictionary) {
  std::string out;
  for (const auto& [name, value] : dictionary) {
    if (!out.empty()) out += "&";
    // The separators are handed to percentEscape so they are escaped inside a name or value and
    // stay meaningful only between fields.
    out += plat::percentEscape(name, kFormSeparators) + "=" + plat::percentEscape(value, kFormSeparators);
  }
  return out;
}

}  // namespace httpop
