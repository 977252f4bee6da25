#pragma once
// A file opened for reading that is known to be a regular file, so its size
// is known before a byte is read and no read waits for a writer: the open
// itself never blocks (a FIFO is opened without waiting, then refused), and
// a device, a folder or a socket is refused without a read. Errors are
// sentences a person can read ("The path names a device, not a file."); the
// caller adds the path. Move-only; closes the file when destroyed.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/core/Descriptor.h"
#include "platform/core/Result.h"

namespace plat {

class RegularFile {
 public:
  [[nodiscard]] static Result<RegularFile> open(const std::string& path);

  // The size when the file was opened.
  uint64_t size() const { return size_; }
  // Appends up to `count` more bytes to `out`: fewer only where the file ends.
  [[nodiscard]] Result<void> readInto(size_t count, std::string& out);

 private:
  RegularFile(Descriptor fd, uint64_t size) : fd_(std::move(fd)), size_(size) {}
  Descriptor fd_;
  uint64_t size_ = 0;
};

}  // namespace plat
