#include "platform/net/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Error.h"

namespace plat {

namespace {

Error lockError(long code, const std::string& text) { return Error::withDescription("InstanceLock", code, text); }

}  // namespace

Result<InstanceLock> InstanceLock::tryTake(const std::string& path) {
  Descriptor fd(retryOnInterrupt([&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); }));
  if (!fd) return lockError(errno, "the lock " + path + " cannot be opened (" + std::strerror(errno) + ")");
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
    return lockError(EPERM, "the lock " + path + " is not a file of this user");
  if (retryOnInterrupt([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) == 0) return InstanceLock(std::move(fd));
  if (errno == EWOULDBLOCK) return InstanceLock();
  return lockError(errno, "the lock " + path + " cannot be taken (" + std::strerror(errno) + ")");
}

}  // namespace plat
