#pragma once
// The HTTP/1.1 client engine: one request and its response over one
// connection (plain TCP or TLS through OpenSSL, directly or through an HTTP
// proxy). Every HTTP layer of the program wraps it.
//
// The owner drives it from one thread: `open()`, then `pump(seconds, ...)`
// in a loop. A pump waits for socket readiness (never sleeps blindly), does
// all the connecting, handshaking, sending and receiving that is ready, and
// reports what happened:
//   HeadersComplete  the response head is in; no body byte has been handed
//                    out yet (redirects and interim 1xx are not followed);
//   HasBytes         body bytes wait in the stream's buffer: take them with
//                    `read()` in slices of any size (the rest is reported
//                    again by the next pump, without waiting);
//   End              the body is complete and fully read;
//   Error            the exchange failed (see error()).
// `cancel()` may be called from any thread: it wakes a waiting pump, which
// then reports nothing; the owner closes the stream.
//
// The proxy hop is the stream's alone: it chooses the proxy, and answers
// that proxy's 407 once, on a new connection, with the login it has for
// that proxy's host and port (the proxy's own `user:password`, one the
// caller gives, both percent-decoded, else the credential store's default
// for that proxy and realm). A proxy that still refuses, or one it has no login for, fails the
// stream with ProxyRefused. Whoever answers CONNECT is the proxy, never the
// origin, so nothing of a refusal reaches the owner; and a
// "Proxy-Authorization" field in the request goes to a proxy the caller
// names, never to an origin or to a proxy chosen here. TLS verifies the peer's
// chain and host name (with SNI) unless the options turn verification off.
// Response bodies are decoded from their transfer framing (sized, chunked
// or until close); content codings such as gzip are left to the caller.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/HttpBodySource.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/HttpResponseParser.h"
#include "platform/net/ProxySettings.h"
#include "platform/net/Url.h"

struct addrinfo;

namespace plat {

// Name resolution with getaddrinfo's arguments and result (released with
// freeaddrinfo). It runs on the stream owner's thread and may block there.
using HostResolver =
    std::function<int(const char* host, const char* service, const addrinfo* hints, addrinfo** result)>;

// Domains of the errors the engine reports. TLS failures use the OS-status
// domain with the codes -9807 (peer or host name not trusted) and -9800
// (handshake failure); socket failures the POSIX domain with errno.
inline constexpr const char* kHttpStreamErrorDomain = "HttpStreamErrorDomain";
inline constexpr const char* kOSStatusErrorDomain = "NSOSStatusErrorDomain";
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";

enum class HttpStreamError : long {
  HostNotFound = 1,
  ConnectionLost = 2,
  BadResponse = 3,
  TimedOut = 4,
  BodyReadFailed = 5,
  ProxyRefused = 6,
  // The proxy setting that would serve the request cannot be read or names
  // a kind of proxy other than http://: nothing was looked up or sent. The
  // description is the settings' sentence, naming the variable.
  ProxySettingUnusable = 7,
};
inline constexpr long kTlsCertificateNotTrusted = -9807;
inline constexpr long kTlsHandshakeFailed = -9800;

struct HttpRequestMessage {
  std::string method = "GET";
  Url url;
  bool http10 = false;
  // "Host", "Content-Length" and "Connection" are added unless present.
  HttpHeaders headers;
};

struct HttpStreamOptions {
  bool validatesCertificateChain = true;
  // PEM trust anchors used instead of the system's (empty: the system's).
  std::string trustedCertificatesFile;
  // A proxy the caller names for this request; without one, the system's
  // settings (`ProxySettings`) choose for this hop's own address when the
  // stream opens, unless `systemProxy` is off. Every layer makes a stream
  // per hop, so a redirect to a host `no_proxy` names, to loopback or to
  // the other scheme is never sent through the first hop's proxy.
  std::optional<ProxyServer> proxy;
  bool systemProxy = true;
  // Logins callers give for proxies, each for the proxy at its host and
  // port: a hop through any other proxy never sends it. Written as a
  // proxy variable's are (percent-encoded), and decoded the same way.
  std::vector<ProxyServer> proxyCredentials;
  // Makes the request body anew, for a request sent once more (to a proxy
  // that asked for a login) whose body cannot start again by itself.
  std::function<std::shared_ptr<HttpBodySource>()> bodyAgain;
  HttpParserLimits limits;
  // Fails the stream with TimedOut after this long without socket progress
  // (0: never; callers with their own rule keep it off).
  double inactivityTimeout = 0;
  // Fails the stream with TimedOut once this long has passed since `open()`,
  // progress or not (0: never). Real time: a peer that trickles a byte now
  // and then cannot hold the stream past it, whatever clock the owner's
  // run loop keeps (a virtual one may stand still while the program waits
  // for its network work to end).
  double deadline = 0;
  // Largest socket read per pump.
  size_t receiveSlice = 64 * 1024;
  // Empty: the system's getaddrinfo.
  HostResolver resolver;
};

class HttpClientStream {
 public:
  enum class Event : uint8_t { HeadersComplete, HasBytes, End, Error };
  using Handler = std::function<void(Event)>;

  HttpClientStream(HttpRequestMessage request, std::shared_ptr<HttpBodySource> body, HttpStreamOptions options = {});
  ~HttpClientStream();
  HttpClientStream(const HttpClientStream&) = delete;
  HttpClientStream& operator=(const HttpClientStream&) = delete;

  // The proxy a hop to `url` goes through with `options`: the one they
  // name, else the system's choice for `url` (unless `systemProxy` is off),
  // which may be a setting that cannot be used.
  // The one place every HTTP layer's proxy is chosen.
  static ProxyChoice proxyFor(const Url& url, const HttpStreamOptions& options);

  // Resolves the host and starts connecting. Blocks for name resolution
  // (on the owner's thread). False with error() set when it cannot start;
  // a proxy setting that cannot be used fails it before any name is looked
  // up (ProxySettingUnusable), and says why in the log.
  [[nodiscard]] bool open();
  // Waits at most `seconds` for something to do, does it, reports events.
  void pump(double seconds, const Handler& handler);
  // Takes up to `max` buffered body bytes; 0 when none are buffered.
  size_t read(uint8_t* buffer, size_t max);
  bool hasBytesAvailable() const { return bodyPos_ < body_.size(); }
  // Any thread. A cancelled stream reports nothing more.
  void cancel();
  // Releases the connection; the stream reports nothing more.
  void close();

  bool isHeaderComplete() const { return headDelivered_; }
  // True once the connection (and tunnel and TLS session) is up.
  bool isConnected() const { return state_ == State::Exchange || state_ == State::Done; }
  bool isFinished() const { return state_ == State::Done || state_ == State::Failed; }
  const HttpRequestMessage& request() const { return request_; }
  const HttpResponseParser& response() const { return parser_; }
  const Error& error() const { return error_; }
  // Request body bytes written to the connection.
  uint64_t bytesWritten() const { return bytesWritten_.load(); }

 private:
  enum class State : uint8_t { Idle, Connecting, ProxyConnect, Handshake, Exchange, Done, Failed };
  struct Transport;

  void fail(Error e);
  void failWith(HttpStreamError code, const std::string& message);
  bool connectNextAddress();
  bool startTls();
  bool step(short revents);
  bool stepConnect(short revents);
  bool stepProxyConnect();
  bool stepHandshake();
  bool stepSend();
  bool stepReceive();
  // The connection ended (err 0) or failed (errno).
  bool endOfInput(int err);
  // Received bytes may be waiting where poll cannot see them.
  bool receivePending() const;
  bool fillOutput();
  void buildRequestHead();
  // The proxy asked for a login (its 407 is in the parser): true when it is
  // being sent again with one, on a new connection.
  bool answerProxyChallenge();
  std::optional<HttpCredentials> proxyLogin(const std::string& realm) const;
  std::string tunnelTarget() const;
  bool reconnect();
  void consumeRaw();
  ssize_t transportSend(const uint8_t* data, size_t n);
  ssize_t transportRecv(uint8_t* data, size_t n);

  HttpRequestMessage request_;
  std::shared_ptr<HttpBodySource> bodySource_;
  HttpStreamOptions options_;
  std::unique_ptr<Transport> t_;
  State state_ = State::Idle;
  Error error_;
  HttpResponseParser parser_;
  HttpResponseParser proxyParser_;
  std::vector<uint8_t> out_;
  size_t outPos_ = 0;
  bool bodyDone_ = false;
  bool requestSent_ = false;
  bool chunkedUpload_ = false;
  std::vector<uint8_t> raw_;
  size_t rawPos_ = 0;
  std::vector<uint8_t> body_;
  size_t bodyPos_ = 0;
  bool headPending_ = false;
  bool headDelivered_ = false;
  // "Proxy-Authorization" for this stream's proxy: the caller's field for a
  // proxy it names, then the answer to that proxy's challenge.
  std::string proxyAuthorization_;
  bool proxyAnswered_ = false;
  bool bodyStarted_ = false;
  bool responseComplete_ = false;
  bool peerClosed_ = false;
  bool sliceFilled_ = false;
  std::optional<int> deferredEnd_;
  bool endDelivered_ = false;
  bool errorDelivered_ = false;
  uint64_t pendingBody_ = 0;
  double lastProgress_ = 0;
  double deadlineAt_ = 0;  // monotonic; 0: none
  std::atomic<uint64_t> bytesWritten_{0};
  std::atomic<bool> cancelled_{false};
};

}  // namespace plat
