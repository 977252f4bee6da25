/*
 * Serves one file over HTTP/1.1, or over HTTPS when a TLS context is given, on a loopback
 * listener. The constructor opens the listener on a port the system picks and starts an accept
 * thread, which starts one serving thread per connection. Each serve call does the TLS handshake
 * if needed, reads the request path and sends a header and then the whole file, with either a
 * length or chunked framing. Plain bodies go by sendfile from the descriptor, and TLS bodies are
 * written from a read-only mapping. The destructor stops accepting first and then joins every
 * thread.
 */
#include "SendfileServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "platform/net/LoopbackListener.h"

namespace vxbench {
namespace {

// Chunk size of 1 MiB, so each full chunk's size line reads 100000 in hex and the last chunk holds
// whatever remains.
constexpr size_t kChunk = 1 << 20;

// Blocking writes of whole buffers, through TLS when there is a session.
bool sendAll(int fd, SSL* ssl, const char* data, size_t n) {
  while (n > 0) {
    // SSL_write takes an int length, so each TLS write is capped at 1 GiB. MSG_NOSIGNAL makes a
    // closed peer give an error here instead of raising SIGPIPE. Partial writes move data forward
    // and loop.
    ssize_t w = ssl ? SSL_write(ssl, data, int(std::min<size_t>(n, 1 << 30))) : ::send(fd, data, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    data += w;
    n -= size_t(w);
  }
  return true;
}

bool sendFileRange(int sock, SSL* ssl, int file, const char* mapped, off_t offset, size_t n) {
  // TLS must encrypt in user space, so sendfile cannot be used and the bytes come from the mapping
  // at offset.
  if (ssl) return sendAll(sock, ssl, mapped + offset, n);
  while (n > 0) {
    // sendfile moves offset forward itself, so only the remaining count is reduced here.
    ssize_t w = ::sendfile(sock, file, &offset, n);
    if (w <= 0) return false;
    n -= size_t(w);
  }
  return true;
}

// Reads up to the end of the request head; the path is all that matters.
bool readRequestPath(int fd, SSL* ssl, std::string& path) {
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ssl ? SSL_read(ssl, buf, sizeof buf) : ::recv(fd, buf, sizeof buf, 0);
    // The size cap is checked before appending, so the head may pass 65536 by up to one buffer
    // before this fails. A closed connection or a read error also fails.
    if (n <= 0 || head.size() > 65536) return false;
    head.append(buf, size_t(n));
  }
  // The path is the text between the first two spaces of the request line, so "GET /chunked
  // HTTP/1.1" gives "/chunked".
  size_t start = head.find(' ');
  size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
  if (end == std::string::npos) return false;
  path = head.substr(start + 1, end - start - 1);
  return true;
}

}  // namespace

SendfileServer::SendfileServer(std::string filePath, SSL_CTX* tls) : filePath_(std::move(filePath)), tls_(tls) {
  uint16_t port = 0;
  // Port 0 lets the system pick a free port, which is written to port, with a backlog of 64.
  listenFd_ = plat::listenOnLoopback(0, 64, &port);
  if (listenFd_ < 0) throw std::runtime_error("SendfileServer: cannot listen");
  port_ = port;
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

SendfileServer::~SendfileServer() {
  // Order matters: stopping_ is set before shutdown wakes accept, so its failure ends the loop
  // instead of retrying. The descriptor is closed only after the join, so accept never runs on a
  // closed descriptor.
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  acceptThread_.join();
  ::close(listenFd_);
  // The accept thread has ended by now, so no new threads appear while these are joined.
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& t : threads_) t.join();
}

std::string SendfileServer::url(const std::string& path, const std::string& host) const {
  return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
}

void SendfileServer::acceptLoop() {
  while (!stopping_) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

void SendfileServer::serve(int fd) {
  SSL* ssl = nullptr;
  int file = -1;
  void* mapped = MAP_FAILED;
  struct stat st{};
  // Releases whatever serve has acquired so far and closes the connection. Every exit path calls
  // it, and each guard skips resources not yet taken.
  auto finish = [&] {
    if (mapped != MAP_FAILED) munmap(mapped, size_t(st.st_size));
    if (file >= 0) ::close(file);
    if (ssl) {
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
    ::close(fd);
  };
  if (tls_) {
    ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) return finish();
  }
  std::string path;
  if (!readRequestPath(fd, ssl, path)) return finish();
  file = ::open(filePath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0 || fstat(file, &st) != 0) return finish();
  const size_t size = size_t(st.st_size);
  // The mapping is made only for TLS and a non-empty file, because mmap of length zero fails. An
  // empty file sends a zero-length body, so bytes is never read.
  if (ssl && size > 0 && (mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0)) == MAP_FAILED)
    return finish();
  const char* bytes = static_cast<const char*>(mapped);
  const bool chunked = path == "/chunked";
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
  head += chunked ? "Transfer-Encoding: chunked\r\n" : "Content-Length: " + std::to_string(size) + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!sendAll(fd, ssl, head.data(), head.size())) return finish();
  if (!chunked) {
    // The result is not checked, because the connection is closed either way.
    sendFileRange(fd, ssl, file, bytes, 0, size);
    return finish();
  }
  for (size_t pos = 0; pos < size; pos += kChunk) {
    size_t n = std::min(kChunk, size - pos);
    char line[24];
    // Chunk-size line in hex: 1048576 bytes gives "100000\r\n". 24 bytes holds any 64-bit size.
    int len = std::snprintf(line, sizeof line, "%zx\r\n", n);
    if (!sendAll(fd, ssl, line, size_t(len)) || !sendFileRange(fd, ssl, file, bytes, off_t(pos), n) ||
        !sendAll(fd, ssl, "\r\n", 2))
      return finish();
  }
  // The zero-size last chunk with an empty trailer ends the chunked body.
  sendAll(fd, ssl, "0\r\n\r\n", 5);
  finish();
}

}  // namespace vxbench
