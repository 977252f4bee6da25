#include "platform/net/UrlHandOff.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/PrintableText.h"
#include "platform/core/ThreadStartHooks.h"
#include "platform/net/Url.h"
#include "platform/store/PrivateFolder.h"

// Runs one thread per listener, asleep in poll() until a connection or the
// destructor's wake-up. Each connection is answered in turn and may take at
// most kReadSeconds, so a silent peer cannot hold the socket long.
//
// The lock, not the socket, decides who is the program of a data root: a
// socket can be left behind by a program that crashed, and "does anyone
// answer?" followed by a bind is two steps another start can come between.
// Whoever holds the lock may replace whatever socket lies at the path; no
// one else ever touches it.
//
// Nothing goes by the folder's path once the folder is checked: the folder
// is opened (no link followed) and checked through its descriptor, the
// lock and the socket's file are looked at and removed with the *at calls
// on that descriptor, and the socket is bound and connected at
// "/proc/self/fd/<descriptor>/<name>". That path leads the kernel through
// the folder the descriptor holds, so a folder swapped in at the old path
// between check and use (by rename, or a link) is never the one used; it
// is also short whatever the folder's own path, so any data root has its
// socket in its own tmp/. The kernel has no bindat or connectat, and
// fchdir would move every thread of the process.

namespace plat {

namespace {

constexpr double kReadSeconds = 2.0;
constexpr double kRetrySeconds = 0.05;
constexpr int kBacklog = 8;
constexpr const char* kNoAnswer = "the program running on this data root does not answer";

Error handOffError(long code, const std::string& text) { return Error::withDescription("UrlHandOff", code, text); }

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%03o", mode);
  return text;
}

std::string unreachable(const std::string& what, int error) {
  return what + " cannot be reached (" + std::strerror(error) + ")";
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// "" when the entry `name` of the folder open as `folder` is a socket of the
// user's that no one else can reach; `missing` tells that nothing is there.
// Only "no such entry" is missing: any other failure to look says nothing
// about who might listen there.
std::string socketProblem(int folder, const std::string& name, const std::string& shown, bool& missing) {
  struct stat st {};
  missing = false;
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    missing = errno == ENOENT;
    return missing ? "" : unreachable("the socket " + shown, errno);
  }
  if (!S_ISSOCK(st.st_mode)) return shown + " is not a socket";
  if (st.st_uid != ::geteuid()) return "the socket " + shown + " belongs to another user";
  if (st.st_mode & 077) return "the socket " + shown + " lets other users in (mode " + octal(st.st_mode & 0777) + ")";
  return "";
}

// The address of the entry `name` in the folder open as `folder`, through
// /proc/self/fd; refused when that path does not lead to the folder (no
// /proc), which would make every socket look missing.
Result<sockaddr_un> addressIn(int folder, const std::string& name, const std::string& shown) {
  const std::string through = "/proc/self/fd/" + std::to_string(folder);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (through.size() + 1 + name.size() >= sizeof address.sun_path)
    return handOffError(1, "the socket name of " + shown + " is too long");
  struct stat viaProc {}, held {};
  if (::stat(through.c_str(), &viaProc) != 0 || ::fstat(folder, &held) != 0 || !sameInode(viaProc, held))
    return handOffError(5, "the folder of " + shown + " cannot be reached: Vexlo needs /proc mounted to reach it");
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", through.c_str(), name.c_str());
  return address;
}

// Reads until the peer stops writing, at most `limit` bytes, until
// `deadline`; false on a time-out or error.
bool readAll(int fd, size_t limit, Deadline deadline, std::string& out) {
  char buffer[1024];
  while (out.size() < limit) {
    if (!readyBy(fd, deadline)) return false;
    const ssize_t n = retryOnInterrupt(
        [&] { return ::recv(fd, buffer, std::min(sizeof buffer, limit - out.size()), MSG_DONTWAIT); });
    if (n < 0 && errno == EAGAIN) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Writes all of `bytes` by `deadline`; false on a time-out or error.
bool sendAll(int fd, const std::string& bytes, Deadline deadline) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = retryOnInterrupt(
        [&] { return ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT); });
    if (n < 0 && errno == EAGAIN) {
      if (!readyBy(fd, deadline, POLLOUT)) return false;
      continue;
    }
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Connects by `deadline`. A listener whose queue of connections not yet
// accepted is full (it is stopped, or busy) makes connect wait for room;
// SO_SNDTIMEO bounds that wait, after which connect fails with EAGAIN.
int connectBy(int fd, const sockaddr_un& address, Deadline deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      errno = EAGAIN;
      return -1;
    }
    timeval limit{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

}  // namespace

UrlHandOff::Place UrlHandOff::placeFor(const HeldPath& dataRoot) {
  const HeldPath folder = dataRoot / "tmp";
  return {folder, folder / "hand-off.socket", folder / "hand-off.lock"};
}

std::string UrlHandOff::refusal(const std::string& message, const std::vector<std::string>& schemes) {
  if (message.size() > kMaxMessage) return "the message is longer than " + std::to_string(kMaxMessage) + " bytes";
  for (unsigned char c : message)
    if (c < 0x20 || c == 0x7f) return "the URL holds control characters";
  const std::string scheme = Url::schemeOf(message);
  if (scheme.empty()) return "not a URL";
  if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end())
    return "the scheme \"" + scheme + "\" is not one this program takes";
  return "";
}

UrlHandOff::Claim UrlHandOff::claim(const Place& place, const std::string& message, std::vector<std::string> schemes,
                                    Receiver receiver, double waitSeconds,
                                    const std::function<bool(double seconds)>& pause) {
  Claim claim;
  auto refused = [&](std::string reason) {
    claim.outcome = {Delivery::Refused, std::move(reason)};
    return std::move(claim);
  };
  // Paths in the reasons are cut in the middle, so a long data root leaves
  // the reason whole.
  auto said = [](const HeldPath& path) { return shortenedPath(path.shown()); };
  auto folder = makePrivateFolderAt(AT_FDCWD, place.folder.reach(), said(place.folder), ::geteuid());
  if (!folder) return refused(folder.error().localizedDescription());
  const std::string socketName = nameOf(place.socket.reach());
  const Deadline deadline = deadlineAfter(waitSeconds);
  for (;;) {
    auto lock = InstanceLock::tryTake(folder->get(), nameOf(place.lock.reach()), said(place.lock));
    if (!lock) return refused(lock.error().localizedDescription());
    if (lock->held()) {
      claim.lock = std::move(*lock);
      auto listener = listenIn(std::move(*folder), socketName, said(place.socket), std::move(schemes),
                               std::move(receiver), ::geteuid());
      if (listener) claim.listener = std::move(*listener);
      else claim.listenProblem = listener.error().localizedDescription();
      return claim;
    }
    if (message.empty()) {
      claim.outcome = {Delivery::Refused, ""};
      return claim;
    }
    Outcome outcome = sendIn(folder->get(), socketName, said(place.socket), message, ::geteuid());
    if (outcome.delivery == Delivery::Delivered || outcome.delivery == Delivery::Refused) {
      claim.outcome = std::move(outcome);
      return claim;
    }
    // The holder is starting (not listening yet) or ending: it lets the
    // lock go when it has ended.
    if (std::chrono::steady_clock::now() >= deadline)
      return refused(outcome.delivery == Delivery::Ending
                         ? "the program running on this data root is ending and has not ended yet"
                         : kNoAnswer);
    if (!pause(kRetrySeconds)) {
      claim.outcome = {Delivery::NoListener, "stopped waiting for the program running on this data root"};
      return claim;
    }
  }
}

Result<std::unique_ptr<UrlHandOff>> UrlHandOff::listen(const std::string& socketPath, std::vector<std::string> schemes,
                                                       Receiver receiver, uid_t allowedUser) {
  auto folder = openPrivateFolder(folderOf(socketPath));
  if (!folder) return handOffError(3, folder.error().localizedDescription());
  return listenIn(std::move(*folder), nameOf(socketPath), socketPath, std::move(schemes), std::move(receiver),
                  allowedUser);
}

Result<std::unique_ptr<UrlHandOff>> UrlHandOff::listenIn(Descriptor folder, const std::string& name,
                                                         const std::string& shown, std::vector<std::string> schemes,
                                                         Receiver receiver, uid_t allowedUser) {
  // What is left there is the socket of a holder that ended.
  bool missing = false;
  if (auto problem = socketProblem(folder.get(), name, shown, missing); !problem.empty())
    return handOffError(3, problem);
  if (!missing && ::unlinkat(folder.get(), name.c_str(), 0) != 0 && errno != ENOENT)
    return handOffError(3, "the old socket " + shown + " cannot be removed (" + std::strerror(errno) + ")");
  const sockaddr_un address = VX_TRY(addressIn(folder.get(), name, shown));
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return handOffError(5, std::string("no socket (") + std::strerror(errno) + ")");
  // The socket file takes its mode from the socket (less the umask), so a
  // start that looks at it the moment it appears finds it private already.
  (void)::fchmod(fd.get(), 0600);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return handOffError(5, "cannot listen at " + shown + " (" + std::strerror(errno) + ")");
  // From here the socket of that name is this listener's own.
  struct stat st {};
  if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::fchmodat(folder.get(), name.c_str(), 0600, 0) != 0 || ::listen(fd.get(), kBacklog) != 0) {
    const std::string reason = std::strerror(errno);
    (void)::unlinkat(folder.get(), name.c_str(), 0);
    return handOffError(5, "cannot listen at " + shown + " (" + reason + ")");
  }
  auto wake = Descriptor::pipe();
  if (!wake) {
    (void)::unlinkat(folder.get(), name.c_str(), 0);
    return wake.error();
  }
  std::unique_ptr<UrlHandOff> handOff(new UrlHandOff(std::move(fd), std::move(*wake), std::move(folder), name, st.st_dev,
                                                     st.st_ino, std::move(schemes), std::move(receiver), allowedUser));
  handOff->thread_ = ThreadStartHooks::start([h = handOff.get()] { h->serve(); });
  return handOff;
}

UrlHandOff::UrlHandOff(Descriptor listenFd, Descriptor::Pipe wake, Descriptor folder, std::string name, dev_t device,
                       ino_t inode, std::vector<std::string> schemes, Receiver receiver, uid_t allowedUser)
    : listenFd_(std::move(listenFd)),
      wake_(std::move(wake)),
      folder_(std::move(folder)),
      name_(std::move(name)),
      device_(device),
      inode_(inode),
      schemes_(std::move(schemes)),
      receiver_(std::move(receiver)),
      allowedUser_(allowedUser) {}

UrlHandOff::~UrlHandOff() {
  const char stop = 1;
  (void)retryOnInterrupt([&] { return ::write(wake_.writeEnd.get(), &stop, 1); });
  if (thread_.joinable()) thread_.join();
  struct stat st {};
  if (::fstatat(folder_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device_ &&
      st.st_ino == inode_)
    (void)::unlinkat(folder_.get(), name_.c_str(), 0);
}

void UrlHandOff::serve() {
  for (;;) {
    pollfd p[2] = {{listenFd_.get(), POLLIN, 0}, {wake_.readEnd.get(), POLLIN, 0}};
    if (pollUntil(p, kNoDeadline) < 0 || p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    Descriptor connection(retryOnInterrupt([&] { return ::accept4(listenFd_.get(), nullptr, nullptr, SOCK_CLOEXEC); }));
    if (connection) answer(connection.get());
  }
}

void UrlHandOff::answer(int connection) {
  const Deadline deadline = deadlineAfter(kReadSeconds);
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != allowedUser_) {
    logf("UrlHandOff: refused a connection from user %ld", static_cast<long>(peer.uid));
    (void)sendAll(connection, "NO connections from another user are refused\n", deadline);
    return;
  }
  std::string message;
  if (!readAll(connection, kMaxMessage + 1, deadline, message)) {
    (void)sendAll(connection, "NO the message did not arrive whole\n", deadline);
    return;
  }
  // A peer that only looks whether anyone listens sends nothing.
  if (message.empty()) {
    (void)sendAll(connection, "NO nothing was sent\n", deadline);
    return;
  }
  const bool show = message == kShowYourself;
  if (auto why = show ? std::string() : refusal(message, schemes_); !why.empty()) {
    logf("UrlHandOff: refused a message (%s)", why.c_str());
    (void)sendAll(connection, "NO " + why + "\n", deadline);
    return;
  }
  const bool taken = receiver_ && receiver_(show ? std::string() : message);
  (void)sendAll(connection, taken ? "OK\n" : "ENDING\n", deadlineAfter(kReadSeconds));
}

UrlHandOff::Outcome UrlHandOff::send(const std::string& socketPath, const std::string& message, uid_t listenerUser) {
  // Only a folder that does not exist means that no one listens; a folder
  // that cannot be reached says nothing about who might.
  const std::string folderPath = folderOf(socketPath);
  auto folder = openPrivateFolder(folderPath);
  if (!folder) {
    struct stat st {};
    if (::lstat(folderPath.c_str(), &st) != 0 && errno == ENOENT) return {Delivery::NoListener, "no folder " + folderPath};
    return {Delivery::Refused, folder.error().localizedDescription()};
  }
  return sendIn(folder->get(), nameOf(socketPath), socketPath, message, listenerUser);
}

UrlHandOff::Outcome UrlHandOff::sendIn(int folder, const std::string& name, const std::string& shown,
                                       const std::string& message, uid_t listenerUser) {
  // Before anything is written: a socket someone else could have put there
  // or could listen on is not trusted with the URL.
  bool missing = false;
  if (auto problem = socketProblem(folder, name, shown, missing); !problem.empty()) return {Delivery::Refused, problem};
  if (missing) return {Delivery::NoListener, "no socket " + shown};
  auto address = addressIn(folder, name, shown);
  if (!address) return {Delivery::Refused, address.error().localizedDescription()};
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {Delivery::Refused, std::string("no socket (") + std::strerror(errno) + ")"};
  const Deadline deadline = deadlineAfter(kExchangeSeconds);
  if (connectBy(fd.get(), *address, deadline) != 0) {
    // A socket left by a holder that ended, or one bound but not listening
    // yet, or gone since it was looked at: the caller may wait for it.
    if (errno == ECONNREFUSED || errno == ENOENT) return {Delivery::NoListener, std::strerror(errno)};
    // A listener that lets connections wait unaccepted, and anything else,
    // is no missing listener.
    if (errno == EAGAIN) return {Delivery::Refused, kNoAnswer};
    return {Delivery::Refused, unreachable("the socket " + shown, errno)};
  }
  // The listener's credentials, as they were when it began to listen: the
  // socket's file can only be as private as its folder, and the folder is
  // checked, but a URL with a sign-in's token goes to this user's own
  // program or nowhere.
  ucred listener{};
  socklen_t length = sizeof listener;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &listener, &length) != 0 || listener.uid != listenerUser)
    return {Delivery::Refused, "the socket " + shown + " is served by another user"};
  std::string reply;
  const bool sent = sendAll(fd.get(), message, deadline) && ::shutdown(fd.get(), SHUT_WR) == 0;
  // The listener answers one line even when it stops reading early (a
  // message too long, another user); its closing may then end our read
  // with a reset after that line.
  (void)readAll(fd.get(), 512, deadline, reply);
  if (reply.find('\n') == std::string::npos) return {Delivery::Refused, sent ? kNoAnswer : "the message could not be sent"};
  if (reply.rfind("OK\n", 0) == 0) return {Delivery::Delivered, ""};
  if (reply.rfind("ENDING\n", 0) == 0) return {Delivery::Ending, "the running program is ending"};
  std::string reason = reply.rfind("NO ", 0) == 0 ? reply.substr(3) : reply;
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return {Delivery::Refused, reason};
}

}  // namespace plat
