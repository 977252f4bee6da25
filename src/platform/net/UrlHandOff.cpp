#include "platform/net/UrlHandOff.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadStartHooks.h"
#include "platform/net/Url.h"

// Runs one thread per listener, asleep in poll() until a connection or the
// destructor's wake-up. Each connection is answered in turn and may take at
// most kReadSeconds, so a silent peer cannot hold the socket long.

namespace plat {

namespace {

constexpr double kReadSeconds = 2.0;
constexpr double kReplySeconds = 5.0;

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

// "" when `path` is a private folder of the user: theirs, a real folder, no
// access for group or others.
std::string folderProblem(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return "the folder " + folder + " cannot be read (" + std::strerror(errno) + ")";
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  if (st.st_uid != ::getuid()) return "the folder " + folder + " belongs to another user";
  if (st.st_mode & 077) return "the folder " + folder + " lets other users in (mode " + octal(st.st_mode & 0777) + ")";
  return "";
}

std::string socketProblem(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "";
  if (!S_ISSOCK(st.st_mode)) return path + " is not a socket";
  if (st.st_uid != ::getuid()) return "the socket " + path + " belongs to another user";
  if (st.st_mode & 077) return "the socket " + path + " lets other users in (mode " + octal(st.st_mode & 0777) + ")";
  return "";
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

int connectTo(const std::string& path) {
  sockaddr_un address;
  if (!fillAddress(path, address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

// Waits until `fd` is readable or the deadline passes.
bool readableBy(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Reads until the peer stops writing, at most `limit` bytes and `seconds`;
// false on a time-out or error.
bool readAll(int fd, size_t limit, double seconds, std::string& out) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                               std::chrono::duration<double>(seconds));
  char buffer[1024];
  while (out.size() < limit) {
    if (!readableBy(fd, deadline)) return false;
    const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, limit - out.size()), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

bool sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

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

Result<std::unique_ptr<UrlHandOff>> UrlHandOff::listen(const std::string& socketPath, std::vector<std::string> schemes,
                                                       Receiver receiver, uid_t allowedUser) {
  sockaddr_un address;
  if (!fillAddress(socketPath, address)) return handOffError(1, "the socket path " + socketPath + " is too long");
  const std::string folder = folderOf(socketPath);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return handOffError(2, "the folder " + folder + " cannot be made (" + std::strerror(errno) + ")");
  if (auto problem = folderProblem(folder); !problem.empty()) return handOffError(3, problem);
  if (int other = connectTo(socketPath); other >= 0) {
    ::close(other);
    return handOffError(4, "another program already listens at " + socketPath);
  }
  // What is left there is a stale socket of a program that ended.
  if (auto problem = socketProblem(socketPath); !problem.empty()) return handOffError(3, problem);
  ::unlink(socketPath.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return handOffError(5, std::string("no socket (") + std::strerror(errno) + ")");
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(socketPath.c_str(), 0600) != 0 ||
      ::listen(fd, 8) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    ::unlink(socketPath.c_str());
    return handOffError(5, "cannot listen at " + socketPath + " (" + reason + ")");
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) {
    ::close(fd);
    ::unlink(socketPath.c_str());
    return handOffError(5, "no wake-up pipe");
  }
  std::unique_ptr<UrlHandOff> handOff(
      new UrlHandOff(fd, wake[0], socketPath, std::move(schemes), std::move(receiver), allowedUser));
  handOff->wakeWrite_ = wake[1];
  handOff->thread_ = ThreadStartHooks::start([h = handOff.get()] { h->serve(); });
  return handOff;
}

UrlHandOff::UrlHandOff(int listenFd, int wakeFd, std::string path, std::vector<std::string> schemes, Receiver receiver,
                       uid_t allowedUser)
    : listenFd_(listenFd),
      wakeRead_(wakeFd),
      wakeWrite_(-1),
      path_(std::move(path)),
      schemes_(std::move(schemes)),
      receiver_(std::move(receiver)),
      allowedUser_(allowedUser) {}

UrlHandOff::~UrlHandOff() {
  const char stop = 1;
  while (::write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
  }
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
  ::unlink(path_.c_str());
}

void UrlHandOff::serve() {
  for (;;) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    const int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    answer(connection);
    ::close(connection);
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
  if (auto why = refusal(message, schemes_); !why.empty()) {
    logf("UrlHandOff: refused a message (%s)", why.c_str());
    (void)sendAll(connection, "NO " + why + "\n");
    return;
  }
  (void)sendAll(connection, "OK\n");
  if (receiver_) receiver_(message);
}

UrlHandOff::Outcome UrlHandOff::send(const std::string& socketPath, const std::string& url) {
  // Before anything is written: a socket someone else could have put there
  // or could listen on is not trusted with the URL.
  if (auto problem = folderProblem(folderOf(socketPath)); !problem.empty()) {
    struct stat st {};
    if (::lstat(folderOf(socketPath).c_str(), &st) != 0) return {Delivery::NoListener, problem};
    return {Delivery::Refused, problem};
  }
  if (auto problem = socketProblem(socketPath); !problem.empty()) return {Delivery::Refused, problem};
  const int fd = connectTo(socketPath);
  if (fd < 0) {
    if (errno == ENAMETOOLONG) return {Delivery::Refused, "the socket path " + socketPath + " is too long"};
    return {Delivery::NoListener, std::strerror(errno)};
  }
  std::string reply;
  const bool sent = sendAll(fd, url) && ::shutdown(fd, SHUT_WR) == 0;
  // The listener answers one line even when it stops reading early (a
  // message too long, another user); its closing may then end our read
  // with a reset after that line.
  (void)readAll(fd, 512, kReplySeconds, reply);
  ::close(fd);
  if (reply.find('\n') == std::string::npos)
    return {Delivery::Refused, sent ? "the running program did not answer" : "the message could not be sent"};
  if (reply.rfind("OK", 0) == 0) return {Delivery::Delivered, ""};
  std::string reason = reply.rfind("NO ", 0) == 0 ? reply.substr(3) : reply;
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return {Delivery::Refused, reason};
}

}  // namespace plat
