#pragma once
// A buffered writer on a file descriptor for the crash path: a 256-byte
// buffer, an optional size limit, no allocation and no locks.

#include <cstddef>
#include <cstdint>

namespace analytics::crash {

// Writes every byte, retrying writes interrupted by a signal; -1 on failure.
long asyncWriteAll(int fd, const void* bytes, std::size_t length);

class AsyncFile {
 public:
  static constexpr std::size_t kBufferSize = 256;

  // `limit` 0 is no limit.
  AsyncFile(int fd, std::uint64_t limit) : fd_(fd), limit_(limit) {}

  // Refuses (false, nothing written) a write that would pass the limit.
  bool write(const void* bytes, std::size_t length);
  bool flush();
  // Flushes and closes the descriptor; true only when both succeed.
  bool close();

  std::uint64_t totalBytes() const { return total_; }
  std::uint64_t limit() const { return limit_; }
  // A write was refused or failed since the file was made.
  bool refused() const { return refused_; }
  std::size_t buffered() const { return fill_; }

 private:
  int fd_;
  std::uint64_t limit_;
  std::uint64_t total_ = 0;
  unsigned char buffer_[kBufferSize];
  std::size_t fill_ = 0;
  bool refused_ = false;
};

}  // namespace analytics::crash
