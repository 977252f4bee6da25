#include "platform/net/UrlHandOff.h"

#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/Digest.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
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

namespace plat {

namespace {

constexpr double kReadSeconds = 2.0;
constexpr double kReplySeconds = 5.0;
constexpr double kRetrySeconds = 0.05;
constexpr size_t kHashDigits = 16;

Error handOffError(long code, const std::string& text) { return Error::withDescription("UrlHandOff", code, text); }

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%03o", mode);
  return text;
}

bool fitsAnAddress(const std::string& path) { return !path.empty() && path.size() < sizeof(sockaddr_un{}.sun_path); }

bool isFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string unreachable(const std::string& what, int error) {
  return what + " cannot be reached (" + std::strerror(error) + ")";
}

// "" when the socket at `path` is one of the user's that no one else can
// reach; `missing` tells a path with nothing there.
std::string socketProblem(const std::string& path, bool& missing) {
  struct stat st {};
  missing = false;
  if (::lstat(path.c_str(), &st) != 0) {
    missing = errno == ENOENT;
    return missing ? "" : unreachable("the socket " + path, errno);
  }
  if (!S_ISSOCK(st.st_mode)) return path + " is not a socket";
  if (st.st_uid != ::getuid()) return "the socket " + path + " belongs to another user";
  if (st.st_mode & 077) return "the socket " + path + " lets other users in (mode " + octal(st.st_mode & 0777) + ")";
  return "";
}

sockaddr_un addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return address;
}

// Reads until the peer stops writing, at most `limit` bytes and `seconds`;
// false on a time-out or error.
bool readAll(int fd, size_t limit, double seconds, std::string& out) {
  const Deadline deadline = deadlineAfter(seconds);
  char buffer[1024];
  while (out.size() < limit) {
    if (!readyBy(fd, deadline)) return false;
    const ssize_t n = retryOnInterrupt([&] { return ::recv(fd, buffer, std::min(sizeof buffer, limit - out.size()), 0); });
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

bool sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n =
        retryOnInterrupt([&] { return ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL); });
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

UrlHandOff::Place UrlHandOff::placeFor(const std::string& dataRoot, const std::string& runtimeDirectory) {
  const std::string name = "hand-off-" + sha1Hex(realPath(dataRoot)).substr(0, kHashDigits);
  std::vector<std::string> folders;
  if (isFolder(runtimeDirectory)) folders.push_back(runtimeDirectory + "/vexlo");
  folders.push_back(dataRoot + "/tmp");
  folders.push_back("/tmp/vexlo-" + std::to_string(::getuid()));
  for (const auto& folder : folders)
    if (fitsAnAddress(folder + "/" + name + ".socket") || folder == folders.back())
      return {folder, folder + "/" + name + ".socket", folder + "/" + name + ".lock"};
  return {};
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
  if (auto made = makePrivateFolder(place.folder); !made.ok()) return refused(made.error().localizedDescription());
  const Deadline deadline = deadlineAfter(waitSeconds);
  for (;;) {
    auto lock = InstanceLock::tryTake(place.lock);
    if (!lock) return refused(lock.error().localizedDescription());
    if (lock->held()) {
      claim.lock = std::move(*lock);
      auto listener = listen(place.socket, std::move(schemes), std::move(receiver));
      if (listener) claim.listener = std::move(*listener);
      else claim.listenProblem = listener.error().localizedDescription();
      return claim;
    }
    if (message.empty()) {
      claim.outcome = {Delivery::Refused, ""};
      return claim;
    }
    Outcome outcome = send(place.socket, message);
    if (outcome.delivery == Delivery::Delivered || outcome.delivery == Delivery::Refused) {
      claim.outcome = std::move(outcome);
      return claim;
    }
    // The holder is starting (not listening yet) or ending: it lets the
    // lock go when it has ended.
    if (std::chrono::steady_clock::now() >= deadline)
      return refused(outcome.delivery == Delivery::Ending
                         ? "the program running on this data root is ending and has not ended yet"
                         : "the program running on this data root does not answer");
    if (!pause(kRetrySeconds)) {
      claim.outcome = {Delivery::NoListener, "stopped waiting for the program running on this data root"};
      return claim;
    }
  }
}

Result<std::unique_ptr<UrlHandOff>> UrlHandOff::listen(const std::string& socketPath, std::vector<std::string> schemes,
                                                       Receiver receiver, uid_t allowedUser) {
  if (!fitsAnAddress(socketPath)) return handOffError(1, "the socket path " + socketPath + " is too long");
  const std::string folder = folderOf(socketPath);
  if (auto problem = privateFolderProblem(folder); !problem.empty()) return handOffError(3, problem);
  // What is left there is the socket of a holder that ended.
  bool missing = false;
  if (auto problem = socketProblem(socketPath, missing); !problem.empty()) return handOffError(3, problem);
  if (!missing && ::unlink(socketPath.c_str()) != 0 && errno != ENOENT)
    return handOffError(3, "the old socket " + socketPath + " cannot be removed (" + std::strerror(errno) + ")");
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return handOffError(5, std::string("no socket (") + std::strerror(errno) + ")");
  // The socket file takes its mode from the socket (less the umask), so a
  // start that looks at it the moment it appears finds it private already.
  (void)::fchmod(fd.get(), 0600);
  const sockaddr_un address = addressOf(socketPath);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return handOffError(5, "cannot listen at " + socketPath + " (" + std::strerror(errno) + ")");
  // From here the socket at the path is this listener's own.
  struct stat st {};
  if (::lstat(socketPath.c_str(), &st) != 0 || ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd.get(), 8) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(socketPath.c_str());
    return handOffError(5, "cannot listen at " + socketPath + " (" + reason + ")");
  }
  auto wake = Descriptor::pipe();
  if (!wake) {
    ::unlink(socketPath.c_str());
    return wake.error();
  }
  std::unique_ptr<UrlHandOff> handOff(new UrlHandOff(std::move(fd), std::move(*wake), socketPath, st.st_dev, st.st_ino,
                                                     std::move(schemes), std::move(receiver), allowedUser));
  handOff->thread_ = ThreadStartHooks::start([h = handOff.get()] { h->serve(); });
  return handOff;
}

UrlHandOff::UrlHandOff(Descriptor listenFd, Descriptor::Pipe wake, std::string path, dev_t device, ino_t inode,
                       std::vector<std::string> schemes, Receiver receiver, uid_t allowedUser)
    : listenFd_(std::move(listenFd)),
      wake_(std::move(wake)),
      path_(std::move(path)),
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
  if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) ::unlink(path_.c_str());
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
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != allowedUser_) {
    logf("UrlHandOff: refused a connection from user %ld", static_cast<long>(peer.uid));
    (void)sendAll(connection, "NO connections from another user are refused\n");
    return;
  }
  std::string message;
  if (!readAll(connection, kMaxMessage + 1, kReadSeconds, message)) {
    (void)sendAll(connection, "NO the message did not arrive whole\n");
    return;
  }
  // A peer that only looks whether anyone listens sends nothing.
  if (message.empty()) {
    (void)sendAll(connection, "NO nothing was sent\n");
    return;
  }
  const bool show = message == kShowYourself;
  if (auto why = show ? std::string() : refusal(message, schemes_); !why.empty()) {
    logf("UrlHandOff: refused a message (%s)", why.c_str());
    (void)sendAll(connection, "NO " + why + "\n");
    return;
  }
  const bool taken = receiver_ && receiver_(show ? std::string() : message);
  (void)sendAll(connection, taken ? "OK\n" : "ENDING\n");
}

UrlHandOff::Outcome UrlHandOff::send(const std::string& socketPath, const std::string& message) {
  // Before anything is written: a socket someone else could have put there
  // or could listen on is not trusted with the URL. Only a path that does
  // not exist means that no one listens; a folder that cannot be reached
  // says nothing about who might.
  const std::string folder = folderOf(socketPath);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0)
    return errno == ENOENT ? Outcome{Delivery::NoListener, "no folder " + folder}
                           : Outcome{Delivery::Refused, unreachable("the folder " + folder, errno)};
  if (auto problem = privateFolderProblem(folder); !problem.empty()) return {Delivery::Refused, problem};
  bool missing = false;
  if (auto problem = socketProblem(socketPath, missing); !problem.empty()) return {Delivery::Refused, problem};
  if (missing) return {Delivery::NoListener, "no socket " + socketPath};
  if (!fitsAnAddress(socketPath)) return {Delivery::Refused, "the socket path " + socketPath + " is too long"};
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {Delivery::Refused, std::string("no socket (") + std::strerror(errno) + ")"};
  const sockaddr_un address = addressOf(socketPath);
  if (retryOnInterrupt([&] { return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address); }) != 0) {
    // A socket left by a holder that ended, or gone since it was looked at.
    if (errno == ECONNREFUSED || errno == ENOENT) return {Delivery::NoListener, std::strerror(errno)};
    return {Delivery::Refused, unreachable("the socket " + socketPath, errno)};
  }
  std::string reply;
  const bool sent = sendAll(fd.get(), message) && ::shutdown(fd.get(), SHUT_WR) == 0;
  // The listener answers one line even when it stops reading early (a
  // message too long, another user); its closing may then end our read
  // with a reset after that line.
  (void)readAll(fd.get(), 512, kReplySeconds, reply);
  if (reply.find('\n') == std::string::npos)
    return {Delivery::Refused, sent ? "the running program did not answer" : "the message could not be sent"};
  if (reply.rfind("OK\n", 0) == 0) return {Delivery::Delivered, ""};
  if (reply.rfind("ENDING\n", 0) == 0) return {Delivery::Ending, "the running program is ending"};
  std::string reason = reply.rfind("NO ", 0) == 0 ? reply.substr(3) : reply;
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return {Delivery::Refused, reason};
}

}  // namespace plat
