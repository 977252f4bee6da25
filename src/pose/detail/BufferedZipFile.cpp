/*
 * A read-only file backend for minizip. open gives a BufferedZipFile that holds the descriptor and
 * the size taken once at open. Reads are served from a buffer that pread refills at the current
 * position, and seek only moves that position. The callbacks cast minizip's stream pointer back to
 * the object, which closeFile deletes.
 */
#include "pose/detail/BufferedZipFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pose::detail {

namespace {

BufferedZipFile* F(voidpf stream) { return static_cast<BufferedZipFile*>(stream); }

voidpf openFile(voidpf, const void* filename, int mode) {
  // Any mode other than read is refused, so the open fails.
  if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  // Ownership passes to minizip until closeFile deletes the object.
  return BufferedZipFile::open(static_cast<const char*>(filename)).release();
}

uLong readFile(voidpf, voidpf stream, void* buf, uLong size) { return static_cast<uLong>(F(stream)->read(buf, size)); }

// Writes always report 0 bytes.
uLong writeFile(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T tellFile(voidpf, voidpf stream) { return F(stream)->tell(); }

long seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
               : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                  : SEEK_SET;
  // Seeking past the end succeeds; reads there return 0.
  return F(stream)->seek(static_cast<int64_t>(offset), whence) ? 0 : -1;
}

int closeFile(voidpf, voidpf stream) {
  delete F(stream);
  return 0;
}

// failed_ is set only by a pread error, not by a short read.
int errorOf(voidpf, voidpf stream) { return F(stream)->failed() ? 1 : 0; }

}  // namespace

// Only regular files are accepted. The size is fixed at open, and reads never pass it.
std::unique_ptr<BufferedZipFile> BufferedZipFile::open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<BufferedZipFile>(new BufferedZipFile(fd, static_cast<uint64_t>(st.st_size)));
}

BufferedZipFile::BufferedZipFile(int fd, uint64_t size) : fd_(fd), size_(size), buffer_(kBufferSize) {}

BufferedZipFile::~BufferedZipFile() { ::close(fd_); }

// The buffer is moved to start at `at`, and EINTR is retried. Reading 0 bytes returns false
// without setting failed_, so the read simply ends short.
bool BufferedZipFile::refill(uint64_t at) {
  bufferStart_ = at;
  bufferLength_ = 0;
  for (;;) {
    ssize_t n = ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      return false;
    }
    bufferLength_ = static_cast<size_t>(n);
    return n > 0;
  }
}

size_t BufferedZipFile::read(void* out, size_t size) {
  char* dst = static_cast<char*>(out);
  size_t done = 0;
  while (done < size && position_ < size_) {
    // Example: if the buffer holds 4096 bytes from 8192, position 10000 is inside at offset 1808,
    // and at most 2288 bytes are copied before a refill.
    bool inside = position_ >= bufferStart_ && position_ < bufferStart_ + bufferLength_;
    if (!inside && !refill(position_)) break;
    size_t offset = static_cast<size_t>(position_ - bufferStart_);
    size_t n = std::min(size - done, bufferLength_ - offset);
    std::memcpy(dst + done, buffer_.data() + offset, n);
    done += n;
    position_ += n;
  }
  return done;
}

bool BufferedZipFile::seek(int64_t offset, int origin) {
  int64_t base = origin == SEEK_CUR ? static_cast<int64_t>(position_)
                 : origin == SEEK_END ? static_cast<int64_t>(size_)
                                      : 0;
  int64_t target = base + offset;
  // A negative target is refused, and the position stays where it was.
  if (target < 0) return false;
  position_ = static_cast<uint64_t>(target);
  return true;
}

zlib_filefunc64_def BufferedZipFile::functions() {
  zlib_filefunc64_def f{};
  f.zopen64_file = openFile;
  f.zread_file = readFile;
  f.zwrite_file = writeFile;
  f.ztell64_file = tellFile;
  f.zseek64_file = seekFile;
  f.zclose_file = closeFile;
  f.zerror_file = errorOf;
  f.opaque = nullptr;
  return f;
}

}  // namespace pose::detail
