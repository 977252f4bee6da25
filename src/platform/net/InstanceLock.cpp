#include "platform/net/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/core/Error.h"
#include "platform/store/PrivateFolder.h"

// Everything goes through the folder's descriptor, so the file locked,
// looked at and removed is the one in the folder that was checked.
//
// The holder removes the file while it still holds it. A start that opened
// the file just before may then take the lock of a file no longer there;
// it sees that the name names another file, or none, and tries again, so
// two never hold the lock of one name. For the same reason a holder removes
// the name only while it names the file held: one put there since (by a
// later holder, or by hand) is not its to remove.

namespace plat {

namespace {

Error lockError(long code, const std::string& text) { return Error::withDescription("InstanceLock", code, text); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

Result<InstanceLock> InstanceLock::tryTake(int folder, const std::string& name, const std::string& shown) {
  for (;;) {
    Descriptor fd(retryOnInterrupt(
        [&] { return ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); }));
    if (!fd) return lockError(errno, "the lock " + shown + " cannot be opened (" + std::strerror(errno) + ")");
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid())
      return lockError(EPERM, "the lock " + shown + " is not a file of this user");
    if (retryOnInterrupt([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0) {
      if (errno == EWOULDBLOCK) return InstanceLock();
      return lockError(errno, "the lock " + shown + " cannot be taken (" + std::strerror(errno) + ")");
    }
    struct stat named {};
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, opened)) {
      Descriptor kept(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
      if (!kept) return lockError(errno, "the lock " + shown + " cannot be kept (" + std::strerror(errno) + ")");
      return InstanceLock(std::move(kept), std::move(fd), name);
    }
  }
}

Result<InstanceLock> InstanceLock::tryTake(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  auto opened = openPrivateFolder(folder);
  if (!opened) return lockError(EPERM, opened.error().localizedDescription());
  return tryTake(opened->get(), path.substr(slash == std::string::npos ? 0 : slash + 1), path);
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    release();
    folder_ = std::move(other.folder_);
    fd_ = std::move(other.fd_);
    name_ = std::move(other.name_);
  }
  return *this;
}

void InstanceLock::release() {
  if (!fd_) return;
  struct stat held {}, named {};
  if (::fstat(fd_.get(), &held) == 0 && ::fstatat(folder_.get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      sameFile(held, named))
    (void)::unlinkat(folder_.get(), name_.c_str(), 0);
  fd_.reset();
  folder_.reset();
}

}  // namespace plat
