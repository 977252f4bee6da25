#pragma once
// UTF-16 measures of UTF-8 text, for the limits that the report states in
// UTF-16 code units. A byte that does not start a valid sequence counts as
// one unit, as a decoder that replaces it would count it.

#include <cstddef>
#include <string>

namespace analytics::detail {

// Number of UTF-16 code units of the text.
size_t utf16Length(const std::string& utf8);
// The longest prefix of whole characters that fits in `units` UTF-16 units;
// a character needing a surrogate pair is never cut in half.
std::string utf16Prefix(const std::string& utf8, size_t units);

}  // namespace analytics::detail
