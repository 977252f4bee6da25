#pragma once
// A scriptable HTTP/1.1 server on 127.0.0.1 (port 0) for network tests, plain
// or TLS (see TlsTestIdentity); on another loopback address when asked, as a
// second origin. Each connection gets a thread; each request
// is answered from the route table (exact target, query included, or the
// path alone) or the fallback handler, by a declarative response: status,
// headers, body framed by length, chunks or close, gzip, delays, stalls,
// trickling, a close in mid-body, an endless body, or holding until released
// (the server counts the connections it holds at once); a route may instead
// hang up in the middle of the request's body, and a proxy's answer to
// CONNECT may open the tunnel. Every request is recorded, every connection
// counted.
// Stopping (or destroying) the server wakes every sleep and hold.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vxtest {

class TlsTestIdentity;

struct LoopbackRequest {
  std::string method, target, version;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Value of the first header of that name (case-insensitive), or "".
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
  std::string path() const { return target.substr(0, target.find('?')); }
};

struct LoopbackResponse {
  enum class Framing { Length, Chunked, Close };
  int status = 200;
  std::string reason;  // empty: a standard phrase
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  Framing framing = Framing::Length;
  bool gzip = false;  // compress the body and say so in Content-Encoding
  double delayBeforeHead = 0;
  double stallAfterHead = 0;  // seconds of silence between head and body
  // Sends the body in pieces of `trickleBytes` with `trickleInterval` pauses.
  size_t trickleBytes = 0;
  double trickleInterval = 0;
  // Sends `body` (64 KiB of filler when empty) again and again until the
  // client hangs up or the server stops; framed by chunks when asked, else
  // by the close that never comes. Trickling applies to it too.
  bool endless = false;
  // Closes the connection after this many body bytes; an endless body once
  // it has sent at least so many, so a test of a client's limit ends even
  // when the client has no limit.
  std::optional<size_t> closeAfterBodyBytes;
  // Waits for the next releaseHeld() (or the server's stop) before answering.
  bool hold = false;
  // Raw bytes sent instead of a formatted response.
  std::optional<std::string> raw;
  // A route's alone (the fallback sees whole requests): reads only this
  // many bytes of the request's body, then shuts its side and closes with
  // the rest unread, answering nothing. The request is recorded as read.
  std::optional<size_t> hangUpAfterRequestBodyBytes;
  // The answer to a CONNECT: "200 Connection established", then the bytes
  // go both ways between the client and the target (host:port) it named.
  bool tunnel = false;
  // Where the tunnel goes instead ("127.0.0.1:<port>"): a proxy that alone
  // reaches a service of a name no one else can resolve.
  std::string tunnelTo;

  static LoopbackResponse text(std::string body, int status = 200);
  static LoopbackResponse redirect(int status, const std::string& location);
  static LoopbackResponse basicChallenge(const std::string& realm);
  static LoopbackResponse digestChallenge(const std::string& realm, const std::string& nonce);
  static LoopbackResponse endlessBody(const std::string& contentType = "application/octet-stream");
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<LoopbackResponse(const LoopbackRequest&)>;

  // `tls` (kept alive by the caller) makes it an HTTPS server. `host` may be
  // another loopback address ("127.0.0.2": a second origin), `port` a fixed
  // one (0: any free port).
  explicit LoopbackHttpServer(Handler fallback = nullptr, const TlsTestIdentity* tls = nullptr,
                              const std::string& host = "127.0.0.1", int port = 0);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  // "http://<its address>:<port>" + path (https for TLS), or with `host` in place.
  std::string url(const std::string& path = "/", const std::string& host = "") const;

  void route(const std::string& target, LoopbackResponse response);
  void setFallback(Handler handler);

  std::vector<LoopbackRequest> requests() const;
  size_t requestCount() const;
  // Connections accepted so far, whether or not a request came on them.
  size_t connectionCount() const;
  // Connections held right now and the most held at once.
  int heldNow() const;
  int maxHeld() const;
  void releaseHeld();
  // Body bytes of endless replies written so far, all connections together.
  uint64_t endlessBytesSent() const { return endlessBytesSent_.load(); }
  // Waits (real time) until `n` connections are held; false on time-out.
  bool waitForHeld(int n, double seconds);

  void stop();

 private:
  void acceptLoop();
  void serve(int fd);
  // The route for `request`'s target, if one is set.
  std::optional<LoopbackResponse> routeFor(const LoopbackRequest& request) const;
  bool sleepFor(double seconds);  // false when stopping

  struct Conn;
  const TlsTestIdentity* tls_;
  std::string host_;
  int listenFd_ = -1;
  int port_ = 0;
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
  uint64_t releaseGeneration_ = 0;  // releaseHeld() frees the holds made before it
  int held_ = 0, maxHeld_ = 0;
  size_t accepted_ = 0;
  std::atomic<uint64_t> endlessBytesSent_{0};
  std::map<std::string, LoopbackResponse> routes_;
  Handler fallback_;
  std::vector<LoopbackRequest> requests_;
  std::vector<std::thread> threads_;
  std::vector<int> openFds_;
};

}  // namespace vxtest
