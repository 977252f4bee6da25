#pragma once
// The library's one diagnostic line for a failure it does not raise:
// "<source file> (<line>) ERROR: <description>".

#include <string>

namespace httpop::detail {

void logError(const char* sourceFile, int line, const std::string& description);

}  // namespace httpop::detail
