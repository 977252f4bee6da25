#pragma once
// The ".strings" text format of localisation tables and settings files:
//   /* comment */  // comment
//   "key" = "value";
// Escapes: \" \\ \n \t \r \U+4 hex digits (UTF-16, surrogate pairs joined).
// Unquoted keys and values of letters, digits and "_.-/:" are accepted too.

#include <map>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Result.h"

namespace plat {

using StringsTable = std::map<std::string, std::string>;

Result<StringsTable> parseStrings(const std::string& text);
// Loads a file; a missing file gives an empty table, a malformed or
// unreadable one an error.
Result<StringsTable> loadStrings(const std::string& path);

}  // namespace plat
