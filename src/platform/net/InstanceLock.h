#pragma once
// The lock that makes one program the program of its data root: a file
// locked with flock(2), beside the hand-off socket. The kernel lets the lock
// go when the holder ends however it ends (a crash included), so a lock is
// never stale; a holder that ends in order also removes the file, when the
// file's name still names the file it holds. Any thread; the lock is held
// for as long as its InstanceLock lives.

#include <string>

#include "platform/core/Descriptor.h"
#include "platform/core/Result.h"

namespace plat {

class InstanceLock {
 public:
  InstanceLock() = default;
  // Takes the lock `name` in the folder open as `folder` (made, mode 0600,
  // when missing) without waiting: the result holds it, or does not when
  // another holds it. An error when the file cannot be opened or locked, or
  // is not a plain file of this user. `shown` is the lock's path for the
  // error's words.
  static Result<InstanceLock> tryTake(int folder, const std::string& name, const std::string& shown);
  // The same at `path`, whose folder must be private (PrivateFolder).
  static Result<InstanceLock> tryTake(const std::string& path);
  // Removes the file when its name still names the file held, then lets
  // the lock go.
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept = default;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool held() const { return static_cast<bool>(fd_); }

 private:
  InstanceLock(Descriptor folder, Descriptor fd, std::string name)
      : folder_(std::move(folder)), fd_(std::move(fd)), name_(std::move(name)) {}
  void release();
  Descriptor folder_;
  Descriptor fd_;
  std::string name_;
};

}  // namespace plat
