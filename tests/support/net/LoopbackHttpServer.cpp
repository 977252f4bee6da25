#include "support/net/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/net/LoopbackListener.h"
#include "platform/net/TlsContext.h"
#include "support/net/TlsTestIdentity.h"

namespace vxtest {
namespace {

bool iequals(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

std::string gzipped(const std::string& in) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, in.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

const char* standardReason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// The connection's byte channel: a plain socket or a TLS session over it.
struct Channel {
  int fd;
  SSL* ssl = nullptr;
  std::string buffered;
  ~Channel() {
    if (ssl) SSL_free(ssl);
  }
  bool send(const std::string& s) {
    size_t pos = 0;
    while (pos < s.size()) {
      ssize_t n = ssl ? SSL_write(ssl, s.data() + pos, int(s.size() - pos))
                      : ::send(fd, s.data() + pos, s.size() - pos, MSG_NOSIGNAL);
      if (n <= 0) return false;
      pos += size_t(n);
    }
    return true;
  }
  bool fill() {
    char buf[16384];
    ssize_t n = ssl ? SSL_read(ssl, buf, sizeof buf) : ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    buffered.append(buf, size_t(n));
    return true;
  }
  bool readLine(std::string& line) {
    size_t nl;
    while ((nl = buffered.find('\n')) == std::string::npos)
      if (!fill()) return false;
    line = buffered.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    buffered.erase(0, nl + 1);
    return true;
  }
  bool readExactly(size_t n, std::string& out) {
    while (buffered.size() < n)
      if (!fill()) return false;
    out += buffered.substr(0, n);
    buffered.erase(0, n);
    return true;
  }
};

bool readHead(Channel& ch, LoopbackRequest& r) {
  std::string line;
  do {
    if (!ch.readLine(line)) return false;
  } while (line.empty());
  size_t a = line.find(' '), b = line.rfind(' ');
  if (a == std::string::npos || a == b) return false;
  r.method = line.substr(0, a);
  r.target = line.substr(a + 1, b - a - 1);
  r.version = line.substr(b + 1);
  while (ch.readLine(line) && !line.empty()) {
    size_t c = line.find(':');
    if (c == std::string::npos) continue;
    std::string v = line.substr(c + 1);
    v.erase(0, v.find_first_not_of(" \t"));
    r.headers.emplace_back(line.substr(0, c), v);
  }
  return true;
}

bool readBody(Channel& ch, LoopbackRequest& r) {
  std::string line;
  if (iequals(r.header("Transfer-Encoding"), "chunked")) {
    for (;;) {
      if (!ch.readLine(line)) return false;
      size_t size = std::stoul(line, nullptr, 16);
      if (size == 0) {
        while (ch.readLine(line) && !line.empty()) {
        }
        break;
      }
      if (!ch.readExactly(size, r.body) || !ch.readLine(line)) return false;
    }
  } else if (!r.header("Content-Length").empty()) {
    if (!ch.readExactly(std::stoul(r.header("Content-Length")), r.body)) return false;
  }
  return true;
}

// Passes bytes both ways between the client and the target until either
// side ends (a stop shuts the client's socket down).
void relay(int client, const std::string& buffered, const std::string& target) {
  const size_t colon = target.rfind(':');
  if (colon == std::string::npos) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(std::stoi(target.substr(colon + 1))));
  std::string host = target.substr(0, colon);
  if (host == "localhost") host = "127.0.0.1";
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return;
  const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (upstream < 0) return;
  auto sendAll = [](int fd, const char* data, size_t n) {
    for (size_t done = 0; done < n;) {
      const ssize_t sent = ::send(fd, data + done, n - done, MSG_NOSIGNAL);
      if (sent <= 0) return false;
      done += size_t(sent);
    }
    return true;
  };
  if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      sendAll(upstream, buffered.data(), buffered.size())) {
    for (;;) {
      pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) break;
      char buf[16384];
      const int from = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ? 0 : 1;
      const ssize_t n = ::recv(fds[from].fd, buf, sizeof buf, 0);
      if (n <= 0 || !sendAll(fds[1 - from].fd, buf, size_t(n))) break;
    }
  }
  ::close(upstream);
}

}  // namespace

std::string LoopbackRequest::header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (iequals(n, name)) return v;
  return "";
}

bool LoopbackRequest::hasHeader(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

LoopbackResponse LoopbackResponse::text(std::string body, int status) {
  LoopbackResponse r;
  r.status = status;
  r.body = std::move(body);
  r.headers.emplace_back("Content-Type", "text/plain");
  return r;
}

LoopbackResponse LoopbackResponse::redirect(int status, const std::string& location) {
  LoopbackResponse r;
  r.status = status;
  r.headers.emplace_back("Location", location);
  return r;
}

LoopbackResponse LoopbackResponse::basicChallenge(const std::string& realm) {
  LoopbackResponse r = text("denied", 401);
  r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"" + realm + "\"");
  return r;
}

LoopbackResponse LoopbackResponse::digestChallenge(const std::string& realm, const std::string& nonce) {
  LoopbackResponse r = text("denied", 401);
  r.headers.emplace_back("WWW-Authenticate",
                         "Digest realm=\"" + realm + "\", qop=\"auth\", nonce=\"" + nonce + "\", opaque=\"op\"");
  return r;
}

LoopbackResponse LoopbackResponse::endlessBody(const std::string& contentType) {
  LoopbackResponse r;
  r.headers.emplace_back("Content-Type", contentType);
  r.framing = Framing::Close;
  r.endless = true;
  return r;
}

LoopbackHttpServer::LoopbackHttpServer(Handler fallback, const TlsTestIdentity* tls, const std::string& host, int port)
    : tls_(tls), host_(host), fallback_(std::move(fallback)) {
  uint16_t bound = 0;
  listenFd_ = plat::listenOnLoopback(static_cast<uint16_t>(port), 64, &bound, host_.c_str());
  if (listenFd_ < 0) throw std::runtime_error("LoopbackHttpServer: cannot listen on " + host_);
  port_ = bound;
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

std::string LoopbackHttpServer::url(const std::string& path, const std::string& host) const {
  return std::string(tls_ ? "https://" : "http://") + (host.empty() ? host_ : host) + ":" + std::to_string(port_) + path;
}

void LoopbackHttpServer::route(const std::string& target, LoopbackResponse response) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[target] = std::move(response);
}

void LoopbackHttpServer::setFallback(Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  fallback_ = std::move(handler);
}

std::vector<LoopbackRequest> LoopbackHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t LoopbackHttpServer::requestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

size_t LoopbackHttpServer::connectionCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accepted_;
}

int LoopbackHttpServer::heldNow() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

int LoopbackHttpServer::maxHeld() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return maxHeld_;
}

void LoopbackHttpServer::releaseHeld() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++releaseGeneration_;
  cv_.notify_all();
}

bool LoopbackHttpServer::waitForHeld(int n, double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return held_ >= n; });
}

bool LoopbackHttpServer::sleepFor(double seconds) {
  if (seconds <= 0) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_; });
  return !stopping_;
}

void LoopbackHttpServer::stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    cv_.notify_all();
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  ::close(listenFd_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
}

void LoopbackHttpServer::acceptLoop() {
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd < 0 || stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    ++accepted_;
    openFds_.push_back(fd);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

std::optional<LoopbackResponse> LoopbackHttpServer::routeFor(const LoopbackRequest& request) const {
  auto it = routes_.find(request.target);
  if (it == routes_.end()) it = routes_.find(request.path());
  if (it == routes_.end()) return std::nullopt;
  return it->second;
}

void LoopbackHttpServer::serve(int fd) {
  Channel ch{fd, nullptr, {}};
  auto finish = [&] {
    if (ch.ssl) SSL_shutdown(ch.ssl);
    std::lock_guard<std::mutex> lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::close(fd);
  };
  if (tls_) {
    // The platform's socket layer: a client that hangs up in mid-reply
    // makes a write fail, where OpenSSL's own would raise SIGPIPE.
    ch.ssl = SSL_new(tls_->serverContext());
    if (!plat::TlsContext::attachSocket(ch.ssl, fd) || SSL_accept(ch.ssl) != 1) {
      finish();
      return;
    }
  }
  LoopbackRequest req;
  if (!readHead(ch, req)) {
    finish();
    return;
  }
  std::optional<LoopbackResponse> routed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    routed = routeFor(req);
  }
  if (routed && routed->hangUpAfterRequestBodyBytes) {
    const std::string length = req.header("Content-Length");
    size_t take = *routed->hangUpAfterRequestBodyBytes;
    if (!length.empty()) take = std::min<size_t>(take, std::stoul(length));
    (void)ch.readExactly(take, req.body);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req);
    }
    ::shutdown(fd, SHUT_WR);
    SSL_free(ch.ssl);
    ch.ssl = nullptr;
    finish();
    return;
  }
  if (!readBody(ch, req)) {
    finish();
    return;
  }
  LoopbackResponse res;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back(req);
    routed = routeFor(req);
    Handler h = fallback_;
    if (routed) {
      res = *routed;
    } else if (h) {
      lock.unlock();
      res = h(req);
      lock.lock();
    } else {
      res = LoopbackResponse::text("no route", 404);
    }
    if (res.hold) {
      ++held_;
      maxHeld_ = std::max(maxHeld_, held_);
      cv_.notify_all();
      uint64_t generation = releaseGeneration_;
      cv_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
      --held_;
    }
  }
  if (res.raw) {
    ch.send(*res.raw);
    finish();
    return;
  }
  if (res.tunnel) {
    if (ch.send("HTTP/1.1 200 Connection established\r\n\r\n")) relay(fd, ch.buffered, res.tunnelTo.empty() ? req.target : res.tunnelTo);
    finish();
    return;
  }
  if (!sleepFor(res.delayBeforeHead)) return finish();
  std::string body = res.gzip ? gzipped(res.body) : res.body;
  std::string head = "HTTP/1.1 " + std::to_string(res.status) + " " +
                     (res.reason.empty() ? standardReason(res.status) : res.reason) + "\r\n";
  for (const auto& [n, v] : res.headers) head += n + ": " + v + "\r\n";
  if (res.gzip) head += "Content-Encoding: gzip\r\n";
  if (res.framing == LoopbackResponse::Framing::Length && !res.endless) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  if (res.framing == LoopbackResponse::Framing::Chunked) head += "Transfer-Encoding: chunked\r\n";
  head += "Connection: close\r\n\r\n";
  if (!ch.send(head) || !sleepFor(res.stallAfterHead)) return finish();
  if (req.method == "HEAD") return finish();
  if (res.endless) {
    std::string unit = body.empty() ? std::string(64 * 1024, 'x') : body;
    if (res.trickleBytes) unit = unit.substr(0, res.trickleBytes);
    if (res.framing == LoopbackResponse::Framing::Chunked) {
      char size[20];
      std::snprintf(size, sizeof size, "%zx\r\n", unit.size());
      unit = size + unit + "\r\n";
    }
    for (uint64_t sent = 0; !(res.closeAfterBodyBytes && sent >= *res.closeAfterBodyBytes);) {
      if (!ch.send(unit) || !sleepFor(res.trickleInterval)) break;
      endlessBytesSent_ += unit.size();
      sent += unit.size();
    }
    return finish();
  }
  size_t limit = res.closeAfterBodyBytes.value_or(body.size());
  size_t piece = res.trickleBytes ? res.trickleBytes : std::max<size_t>(body.size(), 1);
  for (size_t pos = 0; pos < std::min(limit, body.size()); pos += piece) {
    std::string part = body.substr(pos, std::min(piece, limit - pos));
    if (res.framing == LoopbackResponse::Framing::Chunked) {
      char size[20];
      std::snprintf(size, sizeof size, "%zx\r\n", part.size());
      part = size + part + "\r\n";
    }
    if (!ch.send(part)) return finish();
    if (res.trickleBytes && pos + piece < body.size() && !sleepFor(res.trickleInterval)) return finish();
  }
  if (!res.closeAfterBodyBytes && res.framing == LoopbackResponse::Framing::Chunked) ch.send("0\r\n\r\n");
  finish();
}

}  // namespace vxtest
