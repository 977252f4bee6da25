#pragma once
// Query text and form bodies of the operation library: UTF-8 escaped so
// that only letters, digits and "-._~" stay, keys sorted without regard to
// case, nested dictionaries as "key[sub]" and arrays as "key[]" pairs.
// Null values and empty keys give no pair.

#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace httpop {

class HTURLEncoding {
 public:
  static std::string encodedString(const std::string& text);
  // As `encodedString`, with spaces as "+".
  static std::string formEncodedString(const std::string& text);
  static std::string encodedDictionary(const plat::Dictionary& dictionary);
  static std::string formEncodedDictionary(const plat::Dictionary& dictionary);
  // Appends the "name=value" pairs of one value (an empty `subKey` means none).
  static void encodeObject(const plat::Value& value, const std::string& key, const std::string& subKey,
                           std::vector<std::string>& pairs);
  // Keys in the order the encoder writes them.
  static std::vector<std::string> sortedKeys(const plat::Dictionary& dictionary);
};

}  // namespace httpop
