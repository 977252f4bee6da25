/*
 * Writes a whole buffer in a loop through a write function held in an atomic pointer, which
 * setFileWriteFunction replaces and never leaves null.
 */
#include "platform/store/FileWrite.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace plat {

namespace {

std::atomic<FileWriteFunction> gFileWrite{&::write};

}  // namespace

int writeFully(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  // Loaded once, so a single call uses the same function throughout even if another thread swaps
  // it meanwhile.
  const FileWriteFunction write = gFileWrite.load();
  while (size > 0) {
    const ssize_t written = write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing without saying why would loop for ever.
    if (written <= 0) return written < 0 ? errno : EIO;
    at += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

bool isNoSpaceError(int error) { return error == ENOSPC || error == EDQUOT; }

FileWriteFunction setFileWriteFunction(FileWriteFunction write) {
  return gFileWrite.exchange(write ? write : &::write);
}

}  // namespace plat
