/*
 * Writes bytes to a descriptor through a fixed buffer inside the object, counting every accepted
 * byte against an optional limit. Small writes are copied into the buffer, and flush empties it
 * with one retried write. A write larger than the buffer first flushes, then goes straight to the
 * descriptor. Any refused or failed write sets a flag that stays set.
 */
#include "analytics/crash/AsyncFile.h"

#include <unistd.h>

#include <cerrno>

#include "analytics/crash/AsyncString.h"

namespace analytics::crash {

// A short write is not an error: the loop resumes at `done` until every byte is out.
long asyncWriteAll(int fd, const void* bytes, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd, p + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

bool AsyncFile::write(const void* bytes, std::size_t length) {
  // The limit is checked before `total_` grows, so a refused write leaves the count unchanged.
  if (limit_ != 0 && total_ + length > limit_) {
    refused_ = true;
    return false;
  }
  total_ += length;
  if (fill_ + length > kBufferSize && !flush()) return false;
  if (length > kBufferSize) {
    if (asyncWriteAll(fd_, bytes, length) >= 0) return true;
    refused_ = true;
    return false;
  }
  asyncMemcpy(buffer_ + fill_, bytes, length);
  fill_ += length;
  return true;
}

bool AsyncFile::flush() {
  if (fill_ == 0) return true;
  const bool ok = asyncWriteAll(fd_, buffer_, fill_) >= 0;
  refused_ = refused_ || !ok;
  fill_ = 0;
  return ok;
}

bool AsyncFile::close() {
  const bool flushed = flush();
  const bool closed = ::close(fd_) == 0;
  return flushed && closed;
}

}  // namespace analytics::crash
