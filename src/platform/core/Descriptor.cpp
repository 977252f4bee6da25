/*
 * Implements the owned descriptor, the pipe maker, the poll wait that outlasts signals, and the
 * translation of descriptor paths into shown paths. A Descriptor closes what it holds when it is
 * reset, reassigned or destroyed. shownPath first asks the kernel through readlink, then falls
 * back to the table that showHeldFolderAs and forgetHeldFolder keep under one mutex.
 */
#include "platform/core/Descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/core/Error.h"

namespace plat {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Moving onto itself would close the very descriptor it is meant to keep.
  if (this != &other) reset(other.release());
  return *this;
}

int Descriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

// close() is not made again after EINTR: on Linux the descriptor is gone
// either way, and another thread may already have been given its number.
void Descriptor::reset(int fd) {
  // reset(get()) leaves the descriptor open instead of closing what it goes on holding.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

Result<Descriptor::Pipe> Descriptor::pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return Error::withDescription("Descriptor", errno, std::string("no pipe (") + std::strerror(errno) + ")");
  return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

Deadline deadlineAfter(double seconds) {
  const auto now = std::chrono::steady_clock::now();
  // Written as !(seconds < 1e9) so that NaN as well as any huge span means no deadline; a negative
  // span is clamped to now.
  if (!(seconds < 1e9)) return kNoDeadline;
  return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(std::max(seconds, 0.0)));
}

int pollUntil(std::span<pollfd> fds, Deadline deadline) {
  for (;;) {
    int timeout = -1;
    if (deadline != kNoDeadline) {
      // Rounded up, so 0.3 ms left waits 1 ms instead of spinning on a zero timeout; clamped to
      // 0..2^30 ms to fit poll's int.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      timeout = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    }
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready >= 0 || errno != EINTR) return ready;
    // After a signal, a passed deadline ends the wait as a timeout; otherwise the next pass waits
    // only for what is left.
    if (deadline != kNoDeadline && std::chrono::steady_clock::now() >= deadline) return 0;
  }
}

bool readyBy(int fd, Deadline deadline, short events) {
  pollfd p{fd, events, 0};
  // poll also counts a descriptor whose revents holds only POLLERR, POLLHUP or POLLNVAL, so true
  // can mean a broken or hung-up descriptor.
  return pollUntil(std::span<pollfd>(&p, 1), deadline) > 0;
}

namespace {

// Under heldFoldersMutex. Never destroyed: a thread the exit does not wait
// for may still show a path.
std::mutex& heldFoldersMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<int, std::string>& heldFolders() {
  static auto* given = new std::map<int, std::string>;
  return *given;
}

}  // namespace

void showHeldFolderAs(int fd, const std::string& given) {
  std::lock_guard<std::mutex> lock(heldFoldersMutex());
  heldFolders()[fd] = given;
}

void forgetHeldFolder(int fd) {
  std::lock_guard<std::mutex> lock(heldFoldersMutex());
  heldFolders().erase(fd);
}

std::string shownPath(const std::string& path) {
  static constexpr std::string_view kThrough = "/proc/self/fd/";
  if (!path.starts_with(kThrough)) return path;
  // For "/proc/self/fd/7/a/b", link is "/proc/self/fd/7" and rest "/a/b"; with no later slash,
  // rest is empty.
  const size_t end = path.find('/', kThrough.size());
  const std::string link = path.substr(0, end);
  if (link.size() == kThrough.size() || link.find_first_not_of("0123456789", kThrough.size()) != std::string::npos)
    return path;
  const std::string rest = end == std::string::npos ? "" : path.substr(end);
  char real[4096];
  const ssize_t n = ::readlink(link.c_str(), real, sizeof real);
  // readlink writes no terminating NUL, so n sets the length. Only a result shorter than the
  // buffer and starting with '/' is taken: a target of "/home/u/docs" gives "/home/u/docs/a/b".
  if (n > 0 && static_cast<size_t>(n) < sizeof real && real[0] == '/')
    return std::string(real, static_cast<size_t>(n)) + rest;
  std::lock_guard<std::mutex> lock(heldFoldersMutex());
  // A number past long's range reads as LONG_MAX and, like any value above INT_MAX, finds no
  // entry.
  const long fd = std::strtol(link.c_str() + kThrough.size(), nullptr, 10);
  const auto given = fd > INT_MAX ? heldFolders().end() : heldFolders().find(static_cast<int>(fd));
  return given == heldFolders().end() ? path : given->second + rest;
}

}  // namespace plat
