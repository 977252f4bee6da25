// One connection per exchange ("Connection: close"): the request layers
// above never pipeline, and a fresh connection keeps cancellation and
// time-outs simple. Runs on the owner's thread; only `cancel()` crosses
// threads (an atomic flag and an eventfd that wakes the poll).
#include "platform/net/HttpClientStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/net/CredentialStorage.h"
#include "platform/net/TlsContext.h"

namespace plat {
namespace {

// Seconds on the steady clock, which wall-clock changes do not move; used for the deadline and for
// inactivity.
double monotonicNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A literal host gets no SNI and is matched against the certificate's IP addresses, not its names.
bool isIpLiteral(const std::string& host) {
  in6_addr a6;
  in_addr a4;
  return inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

Error posixError(int err, const std::string& what) {
  return Error(kPOSIXErrorDomain, err, {{kLocalizedDescriptionKey, what + ": " + std::strerror(err)}});
}

}  // namespace

// Owns the connection's OS resources: the socket, the eventfd that cancel() writes to, the
// resolved address list with a cursor into it, and the TLS session. The destructor releases
// whichever are set.
struct HttpClientStream::Transport {
  int fd = -1;
  int wake = -1;
  addrinfo* addresses = nullptr;
  // The address connectNextAddress tries next; null once every one has been tried.
  addrinfo* next = nullptr;
  // The errno of the latest failed attempt, reported when no address is left.
  int lastConnectError = 0;
  SSL* ssl = nullptr;
  // The direction the last handshake step waited for, so pump polls for writing or for reading.
  bool tlsWantsWrite = false;

  ~Transport() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
    if (wake >= 0) ::close(wake);
    if (addresses) freeaddrinfo(addresses);
  }
};

HttpClientStream::HttpClientStream(HttpRequestMessage request, std::shared_ptr<HttpBodySource> body,
                                   HttpStreamOptions options)
    : request_(std::move(request)),
      bodySource_(std::move(body)),
      options_(std::move(options)),
      t_(std::make_unique<Transport>()),
      parser_(options_.limits) {
  // A HEAD answer has no body even when it states a length, so the parser must know.
  parser_.setHeadRequest(request_.method == "HEAD");
  // pump polls this non-blocking eventfd beside the socket, so a write from cancel() wakes a
  // waiting poll.
  t_->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // The caller's own proxy login is for a proxy the caller names; nothing
  // of it goes to an origin, nor to a proxy the settings choose later.
  if (auto field = request_.headers.value("Proxy-Authorization"); field && options_.proxy)
    proxyAuthorization_ = *field;
  request_.headers.remove("Proxy-Authorization");
}

HttpClientStream::~HttpClientStream() = default;

void HttpClientStream::fail(Error e) {
  // The first failure is kept; a later one, or one after the exchange ended, changes nothing.
  if (state_ == State::Failed || state_ == State::Done) return;
  error_ = std::move(e);
  state_ = State::Failed;
}

void HttpClientStream::failWith(HttpStreamError code, const std::string& message) {
  fail(Error(kHttpStreamErrorDomain, static_cast<long>(code), {{kLocalizedDescriptionKey, message}}));
}

ProxyChoice HttpClientStream::proxyFor(const Url& url, const HttpStreamOptions& options) {
  // An explicit proxy wins. With systemProxy off the choice is an empty proxy, meaning a direct
  // connection; otherwise the system settings decide, and an error from them makes open fail.
  if (options.proxy) return options.proxy;
  if (!options.systemProxy) return std::optional<ProxyServer>();
  return ProxySettings::proxyForUrl(url);
}

bool HttpClientStream::open() {
  if (state_ != State::Idle) return false;
  // The deadline counts from open, so it also covers resolving and connecting.
  if (options_.deadline > 0) deadlineAt_ = monotonicNow() + options_.deadline;
  auto choice = proxyFor(request_.url, options_);
  if (!choice) {
    // Never a direct connection instead: the person routed this traffic
    // through a proxy, or asked for one this engine cannot speak to.
    const std::string why = choice.error().localizedDescription();
    Log::write("HttpClientStream: " + why);
    failWith(HttpStreamError::ProxySettingUnusable, why);
    return false;
  }
  // From here options_.proxy holds the proxy actually used, or nothing for a direct connection.
  options_.proxy = std::move(*choice);
  const bool viaProxy = options_.proxy.has_value();
  // Through a proxy the socket goes to the proxy's host and port; the origin is named only in the
  // request line or the CONNECT request.
  std::string host = viaProxy ? options_.proxy->host : request_.url.hostName();
  int port = viaProxy ? options_.proxy->port : request_.url.port();
  if (host.empty()) {
    failWith(HttpStreamError::HostNotFound, "no host to connect to");
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // No AI_ADDRCONFIG: on a machine with only loopback it would hide the
  // loopback addresses too. Unreachable families simply fail to connect.
  const std::string service = std::to_string(port);
  // A resolver in the options replaces getaddrinfo with the same arguments and must fill
  // t_->addresses the same way.
  int rc = options_.resolver ? options_.resolver(host.c_str(), service.c_str(), &hints, &t_->addresses)
                             : getaddrinfo(host.c_str(), service.c_str(), &hints, &t_->addresses);
  if (rc != 0 || !t_->addresses) {
    failWith(HttpStreamError::HostNotFound, format("cannot resolve host %@: %@", host, gai_strerror(rc)));
    return false;
  }
  t_->next = t_->addresses;
  state_ = State::Connecting;
  lastProgress_ = monotonicNow();
  return connectNextAddress();
}

bool HttpClientStream::connectNextAddress() {
  // The socket of an earlier failed attempt is closed before the next one is made.
  if (t_->fd >= 0) {
    ::close(t_->fd);
    t_->fd = -1;
  }
  while (t_->next) {
    addrinfo* a = t_->next;
    t_->next = a->ai_next;
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      t_->lastConnectError = errno;
      continue;
    }
    int one = 1;
    // Disables Nagle's algorithm so small writes, such as a request head, go out at once.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The socket is non-blocking, so connect usually returns EINPROGRESS, and stepConnect reads
    // the outcome once poll reports the socket writable; a failure right here moves on to the next
    // address.
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
      t_->fd = fd;
      return true;
    }
    t_->lastConnectError = errno;
    ::close(fd);
  }
  // Reached only after every address failed; ECONNREFUSED is reported when no errno was recorded.
  fail(posixError(t_->lastConnectError ? t_->lastConnectError : ECONNREFUSED, "cannot connect"));
  return false;
}

void HttpClientStream::buildRequestHead() {
  const Url& u = request_.url;
  // A plain request through a proxy names the absolute URL without user info; a secure one goes
  // through a tunnel and keeps the origin form.
  const bool plainProxy = options_.proxy && !u.isSecure();
  std::string head = request_.method + " " + (plainProxy ? u.absoluteStringWithoutUserInfo() : u.requestTarget()) +
                     (request_.http10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
  const HttpHeaders& h = request_.headers;
  if (!h.contains("Host")) head += "Host: " + u.authority() + "\r\n";
  for (const auto& [name, value] : h.fields()) {
    // The caller's Connection field is dropped because "Connection: close" is always appended
    // below.
    if (equalsIgnoringCase(name, "Connection")) continue;
    head += name + ": " + value + "\r\n";
  }
  // Only a plain proxy gets the login in the request head; through a tunnel it went in the CONNECT
  // request instead.
  if (plainProxy && !proxyAuthorization_.empty()) head += "Proxy-Authorization: " + proxyAuthorization_ + "\r\n";
  if (bodySource_) {
    auto len = bodySource_->length();
    // When the caller sets either framing header, nothing is added and the body goes out as read,
    // with no chunk framing; an unknown length with neither header makes the upload chunked.
    if (!h.contains("Content-Length") && !h.contains("Transfer-Encoding")) {
      if (len)
        head += "Content-Length: " + std::to_string(*len) + "\r\n";
      else
        chunkedUpload_ = true;
    }
    if (chunkedUpload_) head += "Transfer-Encoding: chunked\r\n";
  } else if (!h.contains("Content-Length") && (request_.method == "POST" || request_.method == "PUT")) {
    head += "Content-Length: 0\r\n";
  }
  head += "Connection: close\r\n\r\n";
  out_.assign(head.begin(), head.end());
  outPos_ = 0;
  // Without a body the send side is finished once the head is written.
  bodyDone_ = !bodySource_;
  state_ = State::Exchange;
}

bool HttpClientStream::startTls() {
  SSL_CTX* ctx = TlsContext::client(options_.validatesCertificateChain, options_.trustedCertificatesFile);
  if (!ctx || !(t_->ssl = SSL_new(ctx))) {
    fail(Error(kOSStatusErrorDomain, kTlsHandshakeFailed, {{kLocalizedDescriptionKey, "cannot create a TLS session"}}));
    return false;
  }
  // A name's one trailing dot only says it is absolute: the name a
  // certificate carries, and SNI sends, is without it. The connection
  // itself resolved the name as written.
  std::string host = request_.url.hostName();
  if (!host.empty() && host.back() == '.') host.pop_back();
  if (!isIpLiteral(host)) SSL_set_tlsext_host_name(t_->ssl, host.c_str());
  if (options_.validatesCertificateChain) {
    X509_VERIFY_PARAM* param = SSL_get0_param(t_->ssl);
    // A wildcard must stand for a whole leftmost label, so a partial one such as "w*" in a
    // certificate name does not match.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (isIpLiteral(host))
      X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    else
      X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
  }
  // Read ahead: one socket read takes as many records as the slice holds.
  SSL_set_read_ahead(t_->ssl, 1);
  // The TLS read buffer is one receive slice, so read-ahead can take a whole slice in one socket
  // read.
  SSL_set_default_read_buffer_len(t_->ssl, options_.receiveSlice);
  if (!TlsContext::attachSocket(t_->ssl, t_->fd)) {
    fail(Error(kOSStatusErrorDomain, kTlsHandshakeFailed, {{kLocalizedDescriptionKey, "cannot create a TLS session"}}));
    return false;
  }
  state_ = State::Handshake;
  return stepHandshake();
}

bool HttpClientStream::stepHandshake() {
  ERR_clear_error();
  // On the non-blocking socket SSL_connect returns early wanting a read or a write; pump waits for
  // that direction and this runs again.
  int rc = SSL_connect(t_->ssl);
  if (rc == 1) {
    lastProgress_ = monotonicNow();
    // A finished handshake moves straight on to writing the request.
    buildRequestHead();
    return true;
  }
  int err = SSL_get_error(t_->ssl, rc);
  if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
    t_->tlsWantsWrite = err == SSL_ERROR_WANT_WRITE;
    return true;
  }
  // A failure with a bad verify result is reported as an untrusted peer; any other failure carries
  // the first queued OpenSSL error, or "handshake failed" when none is queued.
  long verify = SSL_get_verify_result(t_->ssl);
  if (verify != X509_V_OK) {
    fail(Error(kOSStatusErrorDomain, kTlsCertificateNotTrusted,
               {{kLocalizedDescriptionKey,
                 format("TLS peer not trusted: %@", X509_verify_cert_error_string(verify))}}));
  } else {
    char buf[256] = "handshake failed";
    if (unsigned long e = ERR_peek_error()) ERR_error_string_n(e, buf, sizeof buf);
    fail(Error(kOSStatusErrorDomain, kTlsHandshakeFailed, {{kLocalizedDescriptionKey, format("TLS: %@", buf)}}));
  }
  return false;
}

ssize_t HttpClientStream::transportSend(const uint8_t* data, size_t n) {
  if (t_->ssl) {
    ERR_clear_error();
    // SSL_write takes an int length, so one call sends at most 2^30 bytes and callers loop for the
    // rest.
    int rc = SSL_write(t_->ssl, data, int(std::min<size_t>(n, 1 << 30)));
    if (rc > 0) return rc;
    int err = SSL_get_error(t_->ssl, rc);
    // -2 means nothing can be sent now, so the caller waits and tries again; a TLS write can also
    // be waiting on a read, so both want results count.
    if (err == SSL_ERROR_WANT_WRITE || err == SSL_ERROR_WANT_READ) return -2;
    errno = EPIPE;
    return -1;
  }
  // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
  ssize_t rc = ::send(t_->fd, data, n, MSG_NOSIGNAL);
  if (rc < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return -2;
  return rc;
}

ssize_t HttpClientStream::transportRecv(uint8_t* data, size_t n) {
  if (t_->ssl) {
    ERR_clear_error();
    int rc = SSL_read(t_->ssl, data, int(std::min<size_t>(n, 1 << 30)));
    if (rc > 0) return rc;
    int err = SSL_get_error(t_->ssl, rc);
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) return -2;
    // A close_notify from the peer reads as the end of input.
    if (err == SSL_ERROR_ZERO_RETURN) return 0;
    // A peer that closes without close_notify ends a read-until-close body
    // the same way a plain socket would.
    if (err == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) return 0;
    // Any other TLS failure is reported as a reset connection.
    errno = ECONNRESET;
    return -1;
  }
  ssize_t rc = ::recv(t_->fd, data, n, 0);
  // EINTR is treated like would-block, so the read is tried again on a later step.
  if (rc < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return -2;
  return rc;
}

bool HttpClientStream::stepConnect(short revents) {
  // The connect outcome is known only once poll reports the socket writable or in error.
  if (!(revents & (POLLOUT | POLLERR | POLLHUP))) return true;
  int err = 0;
  socklen_t len = sizeof err;
  // SO_ERROR holds the result of the non-blocking connect; a non-zero value moves on to the next
  // address.
  getsockopt(t_->fd, SOL_SOCKET, SO_ERROR, &err, &len);
  if (err != 0) {
    t_->lastConnectError = err;
    return connectNextAddress();
  }
  lastProgress_ = monotonicNow();
  if (options_.proxy && request_.url.isSecure()) {
    const std::string target = tunnelTarget();
    std::string head = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!proxyAuthorization_.empty()) head += "Proxy-Authorization: " + proxyAuthorization_ + "\r\n";
    head += "\r\n";
    out_.assign(head.begin(), head.end());
    outPos_ = 0;
    parser_.setHeadRequest(true);  // a tunnel answer has no body we read
    state_ = State::ProxyConnect;
    return true;
  }
  // Without a proxy a secure URL starts TLS at once, and a plain one goes straight to the request.
  if (request_.url.isSecure()) return startTls();
  buildRequestHead();
  return true;
}

bool HttpClientStream::stepProxyConnect() {
  // The whole CONNECT request is written before any answer is read; a would-block returns here and
  // resumes at outPos_ on the next step.
  while (outPos_ < out_.size()) {
    ssize_t n = transportSend(out_.data() + outPos_, out_.size() - outPos_);
    if (n == -2) return true;
    if (n < 0) {
      fail(posixError(errno, "proxy connection lost"));
      return false;
    }
    outPos_ += size_t(n);
  }
  // The answer head is read in pieces of up to 4096 bytes, one per step, until the parser reports
  // it complete.
  uint8_t buf[4096];
  ssize_t n = transportRecv(buf, sizeof buf);
  if (n == -2) return true;
  if (n <= 0) {
    failWith(HttpStreamError::ProxyRefused, "proxy closed the connection");
    return false;
  }
  lastProgress_ = monotonicNow();
  auto r = parser_.feed(buf, size_t(n));
  if (r.event == HttpResponseParser::Event::Error) {
    failWith(HttpStreamError::BadResponse, "bad proxy response: " + parser_.error());
    return false;
  }
  if (r.event != HttpResponseParser::Event::HeadComplete) return true;
  if (parser_.statusCode() / 100 == 2) {
    // The origin's response arrives inside TLS and needs a fresh parser, because the proxy's
    // parser was set to head-only mode.
    parser_ = HttpResponseParser(options_.limits);
    parser_.setHeadRequest(request_.method == "HEAD");
    return startTls();
  }
  // Whoever answers CONNECT is the proxy, never the origin: an answer other
  // than 2xx means no tunnel, and nothing of it (status, Location,
  // Set-Cookie, body) may read as the origin's. A 407 is answered here once,
  // with the login this proxy has; its body is never read.
  if (parser_.statusCode() == 407 && answerProxyChallenge()) return state_ != State::Failed;
  failWith(HttpStreamError::ProxyRefused,
           format("the proxy refused the tunnel (status %@)", std::to_string(parser_.statusCode())));
  return false;
}

std::string HttpClientStream::tunnelTarget() const {
  const Url& u = request_.url;
  const std::string port = std::to_string(u.port());
  // IPv6 literals are bracketed so the port stays separable: host ::1 with port 8443 gives
  // "[::1]:8443".
  return u.hostName().find(':') != std::string::npos ? "[" + u.hostName() + "]:" + port : u.hostName() + ":" + port;
}

std::optional<HttpCredentials> HttpClientStream::proxyLogin(const std::string& realm) const {
  const ProxyServer& proxy = *options_.proxy;
  // Logins are tried in order: the proxy's own user, then a proxyCredentials entry with a user for
  // the same host (case ignored) and port, then the shared store's default for this proxy and
  // realm.
  if (!proxy.user.empty()) return proxy.login();
  for (const ProxyServer& given : options_.proxyCredentials)
    if (equalsIgnoringCase(given.host, proxy.host) && given.port == proxy.port && !given.user.empty())
      return given.login();
  // A proxy space has an empty protocol and proxy set, so only credentials stored for a proxy
  // match it.
  return CredentialStorage::shared().defaultCredential(ProtectionSpace{proxy.host, proxy.port, "", realm, true});
}

bool HttpClientStream::answerProxyChallenge() {
  // A stream answers at most one challenge; after that, false makes both callers fail the stream
  // as refused.
  if (proxyAnswered_ || !options_.proxy) return false;
  auto challenge = HttpAuthentication::fromResponse(parser_.headers(), true);
  if (!challenge) return false;
  auto login = proxyLogin(challenge->realm());
  if (!login) return false;
  // Digest answers for what the proxy was asked: the tunnel's CONNECT, or
  // the request in the absolute form a plain proxy is sent.
  const bool tunnel = request_.url.isSecure();
  HttpHeaders answer;
  if (!challenge->apply(answer, tunnel ? "CONNECT" : request_.method,
                        tunnel ? tunnelTarget() : request_.url.absoluteStringWithoutUserInfo(), *login))
    return false;
  // A source that has already been read from must start over. One that cannot rewind is replaced
  // by the bodyAgain factory, and without a replacement the challenge goes unanswered.
  if (bodySource_ && bodyStarted_ && !bodySource_->rewind()) {
    auto again = options_.bodyAgain ? options_.bodyAgain() : nullptr;
    if (!again) return false;
    bodySource_ = std::move(again);
  }
  proxyAnswered_ = true;
  // The new value is sent on the next connection, in the CONNECT request or in the plain proxy
  // request head.
  proxyAuthorization_ = answer.value("Proxy-Authorization").value_or("");
  return reconnect();
}

// Sends the request again from the start on a new connection to the same
// proxy (the challenge's connection is closed after it).
bool HttpClientStream::reconnect() {
  if (t_->ssl) {
    SSL_free(t_->ssl);
    t_->ssl = nullptr;
  }
  // All per-exchange state is reset so the new connection runs as if just opened.
  parser_ = HttpResponseParser(options_.limits);
  parser_.setHeadRequest(request_.method == "HEAD");
  out_.clear();
  outPos_ = 0;
  bodyDone_ = requestSent_ = chunkedUpload_ = bodyStarted_ = false;
  raw_.clear();
  rawPos_ = 0;
  body_.clear();
  bodyPos_ = 0;
  headPending_ = responseComplete_ = peerClosed_ = sliceFilled_ = false;
  deferredEnd_.reset();
  pendingBody_ = 0;
  bytesWritten_ = 0;
  // Addresses are tried again from the first; connectNextAddress closes the old socket.
  t_->next = t_->addresses;
  state_ = State::Connecting;
  lastProgress_ = monotonicNow();
  return connectNextAddress();
}

// Refills out_ with the next body slice. A chunked upload frames each slice with its hex size and
// CRLF and ends with the zero chunk; otherwise bytes go out as read.
bool HttpClientStream::fillOutput() {
  out_.clear();
  outPos_ = 0;
  if (bodyDone_) {
    requestSent_ = true;
    return true;
  }
  // A paced source with nothing yet leaves out_ empty; stepSend returns, and pump looks again
  // within 10 ms.
  if (!bodySource_->hasBytesAvailable()) return true;
  bodyStarted_ = true;
  constexpr size_t kSlice = 64 * 1024;
  // Ten bytes are reserved for the size line, which is written right-aligned so it ends where the
  // data starts. Example: n = 65536 gives "10000\r\n", 7 bytes at offsets 3 to 9, and sending
  // starts at outPos_ = 3.
  size_t prefix = chunkedUpload_ ? 10 : 0;
  // The 2 extra bytes hold the CRLF that follows a chunk's data.
  out_.resize(prefix + kSlice + 2);
  ssize_t n = bodySource_->read(out_.data() + prefix, kSlice);
  if (n < 0) {
    failWith(HttpStreamError::BodyReadFailed, "cannot read the request body");
    return false;
  }
  // End of the source: a chunked upload still has the zero chunk to send, otherwise the request is
  // complete now.
  if (n == 0) {
    bodyDone_ = true;
    if (chunkedUpload_) {
      static const char kLast[] = "0\r\n\r\n";
      out_.assign(kLast, kLast + 5);
    } else {
      out_.clear();
      requestSent_ = true;
    }
    return true;
  }
  if (chunkedUpload_) {
    char size[16];
    int len = std::snprintf(size, sizeof size, "%zx\r\n", size_t(n));
    std::memcpy(out_.data() + prefix - size_t(len), size, size_t(len));
    outPos_ = prefix - size_t(len);
    out_[prefix + size_t(n)] = '\r';
    out_[prefix + size_t(n) + 1] = '\n';
    out_.resize(prefix + size_t(n) + 2);
  } else {
    out_.resize(size_t(n));
  }
  // These bytes are added to bytesWritten_ only after the whole slice has been sent.
  pendingBody_ = uint64_t(n);
  return true;
}

bool HttpClientStream::stepSend() {
  while (!requestSent_) {
    if (outPos_ >= out_.size()) {
      // outPos_ at the end means the previous slice is fully written, so its body bytes count
      // before the next refill.
      bytesWritten_ += pendingBody_;
      pendingBody_ = 0;
      if (!fillOutput()) return false;
      // Either the request is finished or a paced body has nothing to send yet.
      if (requestSent_ || out_.empty()) return true;
    }
    ssize_t n = transportSend(out_.data() + outPos_, out_.size() - outPos_);
    if (n == -2) return true;
    if (n < 0) {
      // The server may have answered and closed early (a 401 before the
      // body, say): stop sending and let the receive side decide.
      requestSent_ = true;
      return true;
    }
    outPos_ += size_t(n);
    lastProgress_ = monotonicNow();
  }
  return true;
}

void HttpClientStream::consumeRaw() {
  // Parsing pauses at a completed head so pump can report HeadersComplete before body bytes from
  // the same read are handled; pump resumes it later.
  while (rawPos_ < raw_.size() && !headPending_) {
    auto r = parser_.feed(raw_.data() + rawPos_, raw_.size() - rawPos_);
    rawPos_ += r.consumed;
    using E = HttpResponseParser::Event;
    if (r.event == E::HeadComplete) {
      // Through a plain proxy a 407 is the proxy's own: answered here, or
      // the proxy refused the request.
      if (parser_.statusCode() == 407 && options_.proxy && !request_.url.isSecure()) {
        if (!answerProxyChallenge())
          failWith(HttpStreamError::ProxyRefused, "the proxy refused the request (status 407)");
        return;
      }
      headPending_ = true;
    } else if (r.event == E::Body) {
      body_.insert(body_.end(), r.body, r.body + r.bodyLength);
    } else if (r.event == E::Error) {
      failWith(HttpStreamError::BadResponse, "bad response: " + parser_.error());
      return;
    } else {
      // Any other event means the parser needs more input.
      break;
    }
  }
  if (parser_.isComplete()) rawPos_ = raw_.size();  // bytes past the message are ignored
  if (rawPos_ >= raw_.size()) {
    raw_.clear();
    rawPos_ = 0;
  }
}

// Fills the receive slice with what the connection has without waiting. A
// plain socket gives that in one read. A TLS session reads ahead: records it
// has already taken off the socket are invisible to poll, so they are taken
// too before the next wait. An end or failure met after some bytes is kept
// for the next step, once those bytes are handled.
bool HttpClientStream::stepReceive() {
  // An end or error saved by an earlier step is handled now, after the bytes that came before it.
  if (deferredEnd_) {
    int err = *deferredEnd_;
    deferredEnd_.reset();
    return endOfInput(err);
  }
  const size_t slice = options_.receiveSlice;
  raw_.resize(slice);
  size_t filled = 0;
  ssize_t n = 0;
  for (;;) {
    n = transportRecv(raw_.data() + filled, slice - filled);
    if (n <= 0) break;
    filled += size_t(n);
    // Reading stops when the slice is full, after one read on a plain socket, or when TLS has no
    // more buffered record data; n = -2 then records that no end was met.
    if (filled == slice || !t_->ssl || !SSL_has_pending(t_->ssl)) {
      n = -2;
      break;
    }
  }
  // n is 0 for a clean end, -1 for an error (errno, or ECONNRESET when errno is 0), and -2 when
  // nothing more is there for now.
  const int err = n < 0 && n != -2 ? (errno ? errno : ECONNRESET) : 0;
  // A full slice may have left bytes on the socket, so receivePending makes pump skip its wait.
  sliceFilled_ = filled == slice;
  if (filled == 0) {
    raw_.clear();
    // With nothing read, either wait again or handle the end at once, since no bytes come before
    // it.
    return n == -2 ? true : endOfInput(err);
  }
  lastProgress_ = monotonicNow();
  raw_.resize(filled);
  rawPos_ = 0;
  consumeRaw();
  if (state_ == State::Failed) return false;
  if (state_ != State::Exchange) return true;  // sent again to the proxy
  // Example: a TLS read that gets 300 bytes and then close_notify parses the 300 bytes now and
  // stores 0, so the end is handled on the next step.
  if (n != -2) deferredEnd_ = err;
  return true;
}

bool HttpClientStream::endOfInput(int err) {
  if (err != 0) {
    fail(posixError(err, "connection lost"));
    return false;
  }
  lastProgress_ = monotonicNow();
  peerClosed_ = true;
  // The parser decides whether the close completes the message, as with a read-until-close body,
  // or cuts it short.
  auto r = parser_.connectionClosed();
  if (r.event == HttpResponseParser::Event::Error) {
    failWith(HttpStreamError::ConnectionLost, parser_.error());
    return false;
  }
  return true;
}

bool HttpClientStream::receivePending() const {
  // Input can be handled without waiting: an end saved earlier, a full slice that may have left
  // bytes behind, or decrypted TLS data that poll cannot see.
  return deferredEnd_.has_value() || sliceFilled_ || (t_->ssl && SSL_pending(t_->ssl) > 0);
}

bool HttpClientStream::step(short revents) {
  switch (state_) {
    case State::Connecting: return stepConnect(revents);
    case State::ProxyConnect: return stepProxyConnect();
    case State::Handshake: return stepHandshake();
    case State::Exchange:
      // Sending comes first; unless it fails, received data is handled in the same step.
      if (!requestSent_ && !stepSend()) return false;
      if ((revents & (POLLIN | POLLHUP | POLLERR)) || receivePending()) return stepReceive();
      return true;
    default: return true;
  }
}

// Runs one round: report anything already known; otherwise wait on the socket and the wake eventfd
// for up to `seconds`, take one step of the state machine, check the time limits and report again.
void HttpClientStream::pump(double seconds, const Handler& handler) {
  // Delivers at most one event, in this order: nothing after a cancel, a failure once, the head,
  // body bytes, more parsing of leftover input, and finally End. True means the round stops here.
  auto report = [&]() -> bool {
    if (cancelled_.load()) return true;
    if (state_ == State::Failed) {
      if (errorDelivered_) return true;
      errorDelivered_ = true;
      handler(Event::Error);
      return true;
    }
    if (state_ != State::Exchange) return false;
    if (headPending_) {
      headPending_ = false;
      headDelivered_ = true;
      handler(Event::HeadersComplete);
      return true;
    }
    if (hasBytesAvailable()) {
      handler(Event::HasBytes);
      return true;
    }
    // Input left over from a read that paused at the head is parsed now, without waiting on the
    // socket.
    if (rawPos_ < raw_.size()) {
      consumeRaw();
      return false;
    }
    if (parser_.isComplete()) responseComplete_ = true;
    if (responseComplete_ && !endDelivered_) {
      endDelivered_ = true;
      // The state becomes Done before the handler runs, so the exchange already counts as finished
      // inside the handler.
      state_ = State::Done;
      handler(Event::End);
      return true;
    }
    return false;
  };
  // A stream never opened, or already finished, has nothing to do.
  if (state_ == State::Idle || state_ == State::Done) return;
  if (report()) return;
  // A second report can deliver what the first one's parsing of leftover input produced.
  if (rawPos_ < raw_.size() && report()) return;

  // Slot 0 is the socket, whose events are set below per state; slot 1 is the wake eventfd, always
  // polled for input.
  pollfd fds[2] = {{t_->fd, 0, 0}, {t_->wake, POLLIN, 0}};
  int timeoutMs = int(seconds * 1000);
  switch (state_) {
    case State::Connecting: fds[0].events = POLLOUT; break;
    // Wait to write while the CONNECT request is unsent, then wait for the proxy's answer.
    case State::ProxyConnect: fds[0].events = outPos_ < out_.size() ? POLLOUT : POLLIN; break;
    case State::Handshake: fds[0].events = t_->tlsWantsWrite ? POLLOUT : POLLIN; break;
    case State::Exchange:
      if (!peerClosed_) fds[0].events = POLLIN;
      if (!requestSent_) {
        // Writability is awaited only when something can be written: unsent bytes, the end of the
        // body, or a source with bytes ready.
        if (outPos_ < out_.size() || bodyDone_ || bodySource_->hasBytesAvailable())
          fds[0].events |= POLLOUT;
        else
          timeoutMs = std::min(timeoutMs, 10);  // a paced body: look again soon
      }
      if (receivePending()) timeoutMs = 0;
      break;
    default: break;
  }
  // Once the peer has closed nothing more will arrive, so the round does not wait.
  if (peerClosed_ && state_ == State::Exchange) timeoutMs = 0;
  if (options_.inactivityTimeout > 0) {
    double left = lastProgress_ + options_.inactivityTimeout - monotonicNow();
    // Example: 0.25 s left gives 251 ms; the extra millisecond lets the wait run past the limit,
    // not end just short of it.
    timeoutMs = std::min(timeoutMs, int(std::max(left, 0.0) * 1000) + 1);
  }
  if (deadlineAt_ > 0) timeoutMs = std::min(timeoutMs, int(std::max(deadlineAt_ - monotonicNow(), 0.0) * 1000) + 1);
  int rc = ::poll(fds, 2, std::max(timeoutMs, 0));
  // A cancel that woke the poll returns at once, without a step or a report.
  if (cancelled_.load()) return;
  if (rc < 0 && errno != EINTR) {
    fail(posixError(errno, "poll"));
  } else if (rc >= 0) {
    // A timeout still takes one step with no events, which lets pending input be handled.
    step(fds[0].revents);
  }
  // lastProgress_ moves on each connection stage, write and read, so this fails only after a full
  // window with none of them.
  if (state_ != State::Failed && state_ != State::Done && options_.inactivityTimeout > 0 &&
      monotonicNow() - lastProgress_ > options_.inactivityTimeout)
    failWith(HttpStreamError::TimedOut, "timed out");
  if (state_ != State::Failed && state_ != State::Done && deadlineAt_ > 0 && monotonicNow() > deadlineAt_)
    failWith(HttpStreamError::TimedOut, "the exchange passed its deadline");
  report();
}

// Hands out body bytes collected by parsing, and clears body_ once it is drained so it does not
// keep growing.
size_t HttpClientStream::read(uint8_t* buffer, size_t max) {
  size_t n = std::min(max, body_.size() - bodyPos_);
  // 0 means no bytes are buffered right now; the end is reported separately by the End event.
  if (n == 0) return 0;
  std::memcpy(buffer, body_.data() + bodyPos_, n);
  bodyPos_ += n;
  if (bodyPos_ == body_.size()) {
    body_.clear();
    bodyPos_ = 0;
  }
  return n;
}

void HttpClientStream::cancel() {
  // The flag is set before the wake-up, so a pump woken by the eventfd already sees it; an eventfd
  // write takes an 8-byte counter value.
  cancelled_.store(true);
  if (t_ && t_->wake >= 0) {
    uint64_t one = 1;
    ssize_t ignored = ::write(t_->wake, &one, sizeof one);
    (void)ignored;
  }
}

void HttpClientStream::close() {
  if (t_->ssl) {
    SSL_free(t_->ssl);
    t_->ssl = nullptr;
  }
  if (t_->fd >= 0) {
    ::close(t_->fd);
    t_->fd = -1;
  }
  // A failure stays visible after close; any other state becomes Done, and End is not delivered
  // afterwards.
  if (state_ != State::Failed) state_ = State::Done;
  endDelivered_ = true;
}

}  // namespace plat
