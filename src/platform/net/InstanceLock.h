#pragma once
// The lock that makes one program the program of its data root: a file
// locked with flock(2), beside the hand-off socket. The kernel lets the lock
// go when the holder ends however it ends (a crash included), so a lock is
// never stale; a holder that ends in order also removes the file. Any
// thread; the lock is held for as long as its InstanceLock lives.

#include <string>

#include "platform/core/Descriptor.h"
#include "platform/core/Result.h"

namespace plat {

class InstanceLock {
 public:
  InstanceLock() = default;
  // Takes the lock at `path` (made, mode 0600, when missing) without
  // waiting: the result holds it, or does not when another holds it. An
  // error when the file cannot be opened or locked, or is not a plain file
  // of this user.
  static Result<InstanceLock> tryTake(const std::string& path);
  // Removes the file, then lets the lock go.
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept = default;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool held() const { return static_cast<bool>(fd_); }

 private:
  InstanceLock(Descriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
  void release();
  Descriptor fd_;
  std::string path_;
};

}  // namespace plat
