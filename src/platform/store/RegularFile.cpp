#include "platform/store/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/store/AtomicFile.h"
#include "platform/store/detail/ReadInto.h"

namespace plat {

namespace {

Error fileError(int code, const std::string& sentence) { return Error::withDescription(kFileErrorDomain, code, sentence); }

// What a path that is no regular file names, in a person's words.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other";
}

}  // namespace

Result<RegularFile> RegularFile::open(const std::string& path) {
  // Without O_NONBLOCK opening a FIFO would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fileError(errno, std::string("The file cannot be opened: ") + std::strerror(errno) + ".");
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fileError(err, std::string("The file cannot be read: ") + std::strerror(err) + ".");
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fileError(EINVAL, std::string("The path names ") + kindOf(st.st_mode) + ", not a file.");
  }
  // Reads of a regular file never wait; the flag is dropped all the same.
  (void)fcntl(fd, F_SETFL, O_RDONLY);
  return RegularFile(fd, static_cast<uint64_t>(st.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> RegularFile::readInto(size_t count, std::string& out) {
  out.reserve(out.size() + static_cast<size_t>(std::min<uint64_t>(count, size_)));
  if (const int err = detail::readInto(fd_, count, out); err != 0)
    return fileError(err, std::string("The file cannot be read: ") + std::strerror(err) + ".");
  return {};
}

}  // namespace plat
