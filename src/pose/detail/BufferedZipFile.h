#pragma once
// A read-only archive file for minizip that reads through a buffer. minizip
// reads headers a byte or a few bytes at a time and seeks between them; over
// plain stdio-free descriptors that is one system call per few bytes. Here a
// read inside the buffered window costs nothing, and a refill reads one
// window with a single pread. Used from the thread that owns the ZipBundle.

#include <minizip/ioapi.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pose::detail {

class BufferedZipFile {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  // Nullptr when the file cannot be opened for reading.
  static std::unique_ptr<BufferedZipFile> open(const std::string& path);
  ~BufferedZipFile();
  BufferedZipFile(const BufferedZipFile&) = delete;
  BufferedZipFile& operator=(const BufferedZipFile&) = delete;

  // Up to `size` bytes at the current position; fewer at the end of the file
  // or after a read error (see failed()).
  size_t read(void* out, size_t size);
  // `origin` is SEEK_SET, SEEK_CUR or SEEK_END. False for a position before
  // the start of the file.
  bool seek(int64_t offset, int origin);
  uint64_t tell() const { return position_; }
  bool failed() const { return failed_; }

  // minizip's reading functions over this class; writing is refused.
  static zlib_filefunc64_def functions();

 private:
  BufferedZipFile(int fd, uint64_t size);
  bool refill(uint64_t at);

  int fd_;
  uint64_t size_;
  uint64_t position_ = 0;
  std::vector<char> buffer_;
  uint64_t bufferStart_ = 0;
  size_t bufferLength_ = 0;
  bool failed_ = false;
};

}  // namespace pose::detail
