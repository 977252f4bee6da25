#pragma once
// An HTTP/1.1 file server on 127.0.0.1 (port 0) for download benchmarks,
// built so the server is never what is measured: plain bodies go from the
// page cache to the socket by sendfile, TLS bodies are written from a
// mapping of the file in large pieces. Every path answers with the file:
// "/chunked" in chunked framing (1 MiB chunks), anything else with a length.
// One thread per connection; "Connection: close" after each response.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace vxbench {

class SendfileServer {
 public:
  // `tls` (kept alive by the caller) makes it an HTTPS server.
  explicit SendfileServer(std::string filePath, SSL_CTX* tls = nullptr);
  ~SendfileServer();
  SendfileServer(const SendfileServer&) = delete;
  SendfileServer& operator=(const SendfileServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;

 private:
  void acceptLoop();
  void serve(int fd);

  std::string filePath_;
  SSL_CTX* tls_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

}  // namespace vxbench
