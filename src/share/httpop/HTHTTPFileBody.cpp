/*
 * Sends a file named by path, measuring its size with stat on every length call and opening it
 * only when a stream is asked for.
 */
#include "share/httpop/HTHTTPFileBody.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/net/HttpBodySource.h"
#include "share/httpop/detail/ErrorLog.h"
#include "share/httpop/detail/UnreadableBody.h"

namespace httpop {

std::shared_ptr<plat::HttpBodySource> HTHTTPFileBody::httpInputStream() {
  // When the file cannot be opened as a stream, an UnreadableBody is returned instead, carrying
  // the stat size when stat succeeds and no length when it returned -1.
  if (auto stream = plat::HttpBodySource::fromFile(filePath_)) return stream;
  int64_t length = httpContentLength();
  return std::make_shared<detail::UnreadableBody>(length >= 0 ? std::optional<uint64_t>(length) : std::nullopt);
}

int64_t HTHTTPFileBody::httpContentLength() {
  if (filePath_.empty()) return -1;
  struct stat st;
  // errno is read right after the failed stat, before logging can change it.
  if (::stat(filePath_.c_str(), &st) != 0) {
    detail::logError(__FILE__, __LINE__, filePath_ + ": " + std::strerror(errno));
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

}  // namespace httpop
