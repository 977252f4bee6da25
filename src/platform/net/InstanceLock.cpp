#include "platform/net/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/core/Error.h"

// The holder removes the file while it still holds it. A start that opened
// the file just before may then take the lock of a file no longer there;
// it sees that the path names another file, or none, and tries again, so
// two never hold the lock of one path.

namespace plat {

namespace {

Error lockError(long code, const std::string& text) { return Error::withDescription("InstanceLock", code, text); }

}  // namespace

Result<InstanceLock> InstanceLock::tryTake(const std::string& path) {
  for (;;) {
    Descriptor fd(
        retryOnInterrupt([&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); }));
    if (!fd) return lockError(errno, "the lock " + path + " cannot be opened (" + std::strerror(errno) + ")");
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::getuid())
      return lockError(EPERM, "the lock " + path + " is not a file of this user");
    if (retryOnInterrupt([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0) {
      if (errno == EWOULDBLOCK) return InstanceLock();
      return lockError(errno, "the lock " + path + " cannot be taken (" + std::strerror(errno) + ")");
    }
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      return InstanceLock(std::move(fd), path);
  }
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::move(other.fd_);
    path_ = std::move(other.path_);
  }
  return *this;
}

void InstanceLock::release() {
  if (!fd_) return;
  ::unlink(path_.c_str());
  fd_.reset();
}

}  // namespace plat
