/*
 * Writes the failure line with only the last path component of the source file, so "src/a/Foo.cpp"
 * logs as "Foo.cpp".
 */
#include "share/httpop/detail/ErrorLog.h"

#include <cstring>

#include "platform/core/Log.h"

namespace httpop::detail {

void logError(const char* sourceFile, int line, const std::string& description) {
  const char* slash = std::strrchr(sourceFile, '/');
  plat::logf("%@ (%d) ERROR: %@", slash ? slash + 1 : sourceFile, line, description);
}

}  // namespace httpop::detail
