#pragma once
// A file opened for reading that is known to be a regular file, so its size
// is known before a byte is read and no read waits for a writer: the open
// itself never blocks (a FIFO is opened without waiting, then refused), and
// a device, a folder or a socket is refused without a read. Errors are
// sentences a person can read ("The path names a device, not a file."); the
// caller adds the path. Move-only; closes the file when destroyed.

#include <cstdint>
#include <string>

#include "platform/core/Result.h"

namespace plat {

class RegularFile {
 public:
  [[nodiscard]] static Result<RegularFile> open(const std::string& path);
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // The size when the file was opened.
  uint64_t size() const { return size_; }
  // Appends up to `count` more bytes to `out`: fewer only where the file ends.
  [[nodiscard]] Result<void> readInto(size_t count, std::string& out);

 private:
  RegularFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace plat
