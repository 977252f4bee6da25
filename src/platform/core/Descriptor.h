#pragma once
// A file descriptor with one owner, and the two habits every use of one
// needs: a call interrupted by a signal is made again, and a wait for
// readiness ends at a deadline however often a signal interrupts it. The
// hand-off socket, the pipes to the desktop's programs and the log build on
// these instead of each writing its own error paths and poll loops. Any
// thread; one Descriptor is used by one thread at a time.

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <span>
#include <string>

#include "platform/core/Result.h"

namespace plat {

class Descriptor {
 public:
  Descriptor() = default;
  // Takes `fd` over (-1: none); it is closed with the Descriptor.
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release();
  // Closes the descriptor held, then holds `fd`.
  void reset(int fd = -1);

  // Both ends of a new pipe, closed on exec.
  struct Pipe;
  static Result<Pipe> pipe();

 private:
  int fd_ = -1;
};

struct Descriptor::Pipe {
  Descriptor readEnd, writeEnd;
};

// Makes `call` again for as long as it fails with EINTR; returns what it
// returned last (errno tells why when that is a failure).
template <typename Call>
auto retryOnInterrupt(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();
// `seconds` from now on the steady clock.
Deadline deadlineAfter(double seconds);

// Waits until one of `fds` has one of its events (their `revents` say which),
// `deadline` passes or poll fails; signals do not end the wait early.
// Returns the count of ready descriptors, 0 at the deadline, -1 on failure.
int pollUntil(std::span<pollfd> fds, Deadline deadline);
// The same for one descriptor and `events` (POLLIN by default).
bool readyBy(int fd, Deadline deadline, short events = POLLIN);

// `path` as another process or a person knows it: a path through one of
// this process's descriptors ("/proc/self/fd/N/...", which means nothing
// elsewhere) with the real path of what N holds now in its place; any
// other path as it is. Where the real path cannot be had (the kernel tells
// none of 4096 bytes or more, or /proc is missing), the path N's folder
// was given by (showHeldFolderAs). Any thread.
std::string shownPath(const std::string& path);
// Tells shownPath the path by which the folder held as `fd` was given, until
// forgetHeldFolder(fd); for a descriptor that stays open while paths through
// it are handed out. Any thread.
void showHeldFolderAs(int fd, const std::string& given);
void forgetHeldFolder(int fd);

}  // namespace plat
