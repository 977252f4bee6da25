#pragma once
// A plain form encoder of string pairs: "name=value" joined by "&", in the
// map's order. Names and values are escaped for UTF-8, and "&", "=" and "+"
// inside them are escaped too, so a value can never split into two fields.

#include <map>
#include <string>

namespace httpop {

std::string dataAsWWWURLEncodedFormFromDictionary(const std::map<std::string, std::string>& dictionary);

}  // namespace httpop
