/*
 * Tests the low-level HTTP client stream against a loopback server, covering response framings,
 * request bodies, failure codes, inactivity timeouts and cancel, TLS certificate and host-name
 * checks, and proxies. Most cases go through exchange, which opens a stream, pumps it until End or
 * Error, and then closes it. On each pump, HeadersComplete records the status and HasBytes reads
 * at most one slice. Behaviour is set through HttpStreamOptions: the inactivity timeout, chain
 * validation, a trusted certificate file, a resolver replacing getaddrinfo, a proxy, and more.
 */
#include "platform/net/HttpClientStream.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/net/LoopbackHttpServer.h"
#include "support/net/TlsTestIdentity.h"

using plat::HttpClientStream;
using vxtest::LoopbackHttpServer;
using vxtest::LoopbackResponse;

namespace {

// ok is set only by End, and headBeforeBody is cleared if bytes are reported before the head is
// complete.
struct Outcome {
  bool ok = false;
  bool headBeforeBody = true;
  int status = 0;
  std::string body;
  plat::Error error;
};

// A failed open returns its error without pumping, and slice caps each read so a large body takes
// many HasBytes events.
Outcome exchange(const std::string& url, plat::HttpStreamOptions options = {}, const std::string& method = "GET",
                 std::shared_ptr<plat::HttpBodySource> body = nullptr, size_t slice = 1000) {
  plat::HttpRequestMessage m;
  m.method = method;
  m.url = *plat::Url::parse(url);
  HttpClientStream s(m, body, options);
  Outcome o;
  if (!s.open()) {
    o.error = s.error();
    return o;
  }
  bool done = false;
  // Each pump is given 5.0 as its wait, and only the End or Error handler ends the loop.
  while (!done) {
    s.pump(5.0, [&](HttpClientStream::Event e) {
      switch (e) {
        case HttpClientStream::Event::HeadersComplete: o.status = s.response().statusCode(); break;
        case HttpClientStream::Event::HasBytes: {
          if (!s.isHeaderComplete()) o.headBeforeBody = false;
          uint8_t buf[4096];
          // min keeps the read inside the 4096-byte buffer; with the default slice of 1000, a
          // 300000-byte body takes at least 300 reads.
          size_t n = s.read(buf, std::min(slice, sizeof buf));
          o.body.append(reinterpret_cast<char*>(buf), n);
          break;
        }
        case HttpClientStream::Event::End: o.ok = done = true; break;
        case HttpClientStream::Event::Error: o.error = s.error(); done = true; break;
      }
    });
  }
  s.close();
  return o;
}

TEST(HttpClientStream, BodiesInEveryFraming) {
  LoopbackHttpServer server;
  std::string big(300000, 'x');
  // A repeating alphabet, unlike a run of one letter, makes lost, doubled or reordered bytes fail
  // the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
  LoopbackResponse chunked = LoopbackResponse::text(big);
  chunked.framing = LoopbackResponse::Framing::Chunked;
  // Sent in pieces of 70000 bytes: four full pieces and a last one of 20000.
  chunked.trickleBytes = 70000;
  LoopbackResponse closed = LoopbackResponse::text("until close");
  // With no length and no chunks, the body ends when the server closes the connection.
  closed.framing = LoopbackResponse::Framing::Close;
  server.route("/sized", LoopbackResponse::text(big));
  server.route("/chunked", chunked);
  server.route("/close", closed);
  // A 204 with an empty body must still reach End.
  server.route("/empty", LoopbackResponse::text("", 204));
  struct Case {
    const char* path;
    std::string body;
  } cases[] = {{"/sized", big}, {"/chunked", big}, {"/close", "until close"}, {"/empty", ""}};
  for (const auto& c : cases) {
    auto o = exchange(server.url(c.path));
    EXPECT_TRUE(o.ok) << c.path << " " << o.error.description();
    EXPECT_TRUE(o.headBeforeBody) << c.path;
    EXPECT_EQ(o.body, c.body) << c.path;
  }
}

TEST(HttpClientStream, SendsBodiesAndCountsBytesWritten) {
  // The server answers "METHOD:body", so the reply shows exactly what was sent.
  LoopbackHttpServer server([](const vxtest::LoopbackRequest& r) { return LoopbackResponse::text(r.method + ":" + r.body); });
  std::vector<uint8_t> data(200000, 'b');
  plat::HttpRequestMessage m;
  m.method = "POST";
  m.url = *plat::Url::parse(server.url("/up"));
  // fromData knows its length, so the request carries Content-Length, checked below as "200000".
  HttpClientStream s(m, plat::HttpBodySource::fromData(data));
  ASSERT_TRUE(s.open());
  std::string got;
  bool done = false;
  while (!done) {
    s.pump(5.0, [&](HttpClientStream::Event e) {
      if (e == HttpClientStream::Event::HasBytes) {
        uint8_t buf[65536];
        got.append(reinterpret_cast<char*>(buf), s.read(buf, sizeof buf));
      }
      done = e == HttpClientStream::Event::End || e == HttpClientStream::Event::Error;
    });
  }
  // Only body bytes are counted: exactly the 200000 supplied.
  EXPECT_EQ(s.bytesWritten(), data.size());
  EXPECT_EQ(got, "POST:" + std::string(data.begin(), data.end()));
  EXPECT_EQ(server.requests()[0].header("Content-Length"), "200000");

  // A body of unknown length goes chunked.
  struct Unsized : plat::HttpBodySource {
    int left = 3;
    std::optional<uint64_t> length() const override { return std::nullopt; }
    // Each of the first three reads yields one 'z', then 0 ends the body, so "zzz" is sent.
    ssize_t read(uint8_t* b, size_t) override { return left-- > 0 ? (b[0] = 'z', 1) : 0; }
  };
  // With no known length, the body goes out chunked, which the second recorded request shows.
  auto o = exchange(server.url("/up"), {}, "PUT", std::make_shared<Unsized>());
  EXPECT_EQ(o.body, "PUT:zzz");
  EXPECT_EQ(server.requests()[1].header("Transfer-Encoding"), "chunked");
}

TEST(HttpClientStream, FailuresAreReported) {
  LoopbackHttpServer server;
  LoopbackResponse cut = LoopbackResponse::text(std::string(5000, 'c'));
  // The server closes after 100 of the 5000 bytes, which the stream reports as ConnectionLost.
  cut.closeAfterBodyBytes = 100;
  server.route("/cut", cut);
  LoopbackResponse garbage;
  // The status line cannot be parsed, so the stream reports BadResponse.
  garbage.raw = "HTTP/9 nonsense\r\n\r\n";
  server.route("/garbage", garbage);
  EXPECT_EQ(exchange(server.url("/cut")).error.code(), long(plat::HttpStreamError::ConnectionLost));
  EXPECT_EQ(exchange(server.url("/garbage")).error.code(), long(plat::HttpStreamError::BadResponse));
  int port = server.port();
  // The port is freed, so the connect is refused and the error comes in the POSIX domain.
  server.stop();
  auto refused = exchange("http://127.0.0.1:" + std::to_string(port) + "/");
  EXPECT_EQ(refused.error.domain(), plat::kPOSIXErrorDomain);
  EXPECT_FALSE(refused.ok);
}

TEST(HttpClientStream, InactivityTimeoutAndCancelWakeThePump) {
  LoopbackHttpServer server;
  LoopbackResponse stall = LoopbackResponse::text("late");
  // The head arrives, then 5 seconds pass without bytes, and the 0.3-second inactivity limit fires
  // first.
  stall.stallAfterHead = 5;
  server.route("/stall", stall);
  plat::HttpStreamOptions quick;
  quick.inactivityTimeout = 0.3;
  auto o = exchange(server.url("/stall"), quick);
  EXPECT_EQ(o.error.code(), long(plat::HttpStreamError::TimedOut));

  plat::HttpRequestMessage m;
  m.url = *plat::Url::parse(server.url("/stall"));
  HttpClientStream s(m, nullptr);
  ASSERT_TRUE(s.open());
  // Cancel is called from another thread 200 ms in, while the pump waits on a stalled body.
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    s.cancel();
  });
  auto start = std::chrono::steady_clock::now();
  int events = 0;
  // Three pumps of up to 10 seconds each must end well under 4 seconds, so cancel wakes a waiting
  // pump; after cancel no HasBytes, End or Error is reported.
  for (int i = 0; i < 3; ++i) s.pump(10.0, [&](HttpClientStream::Event e) { events += e != HttpClientStream::Event::HeadersComplete; });
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(events, 0);
  s.close();
}

TEST(HttpClientStream, TlsVerifiesChainAndHostName) {
  vxtest::TlsTestIdentity identity;
  LoopbackHttpServer server(nullptr, &identity);
  server.route("/", LoopbackResponse::text("secret"));

  // The identity is not in any trust store, so verification fails with kTlsCertificateNotTrusted.
  auto untrusted = exchange(server.url("/", "localhost"));
  EXPECT_EQ(untrusted.error.domain(), plat::kOSStatusErrorDomain);
  EXPECT_EQ(untrusted.error.code(), plat::kTlsCertificateNotTrusted);

  plat::HttpStreamOptions off;
  off.validatesCertificateChain = false;
  EXPECT_EQ(exchange(server.url("/"), off).body, "secret");

  plat::HttpStreamOptions trusted;
  trusted.trustedCertificatesFile = identity.certificateFile();
  EXPECT_EQ(exchange(server.url("/", "localhost"), trusted).body, "secret");
  auto wrongHost = exchange(server.url("/", "127.0.0.1"), trusted);
  EXPECT_EQ(wrongHost.error.code(), plat::kTlsCertificateNotTrusted);

  // A trusted certificate made out to another DNS name is refused too.
  vxtest::TlsTestIdentity otherName("other.test");
  LoopbackHttpServer other(nullptr, &otherName);
  other.route("/", LoopbackResponse::text("secret"));
  plat::HttpStreamOptions trustsOther;
  trustsOther.trustedCertificatesFile = otherName.certificateFile();
  // Reached as "localhost" while made out to "other.test": refused before any body arrives.
  auto misnamed = exchange(other.url("/", "localhost"), trustsOther);
  EXPECT_EQ(misnamed.error.domain(), plat::kOSStatusErrorDomain);
  EXPECT_EQ(misnamed.error.code(), plat::kTlsCertificateNotTrusted);
  EXPECT_EQ(misnamed.body, "");
  // The same certificate passes where its name is the one asked for.
  trustsOther.resolver = [](const char*, const char* service, const addrinfo* hints, addrinfo** result) {
    return getaddrinfo("127.0.0.1", service, hints, result);
  };
  EXPECT_EQ(exchange(other.url("/", "other.test"), trustsOther).body, "secret");
}

// A name's one trailing dot makes it absolute and is no part of the name
// the certificate carries; the name is still looked up as written.
TEST(HttpClientStream, TlsChecksANameWithoutItsTrailingDot) {
  for (const std::string name : {"localhost", "api.example.test"}) {
    SCOPED_TRACE(name);
    vxtest::TlsTestIdentity identity(name);
    LoopbackHttpServer server(nullptr, &identity);
    server.route("/", LoopbackResponse::text("secret"));
    // Shared so the resolver's records survive wherever the options copy the function.
    auto asked = std::make_shared<std::vector<std::string>>();
    plat::HttpStreamOptions options;
    options.trustedCertificatesFile = identity.certificateFile();
    options.resolver = [asked](const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
      asked->push_back(host);
      return getaddrinfo("127.0.0.1", service, hints, result);
    };
    // The URL's host ends in a dot, and the certificate carries the name without it.
    auto o = exchange(server.url("/", name + "."), options);
    EXPECT_TRUE(o.ok) << o.error.description();
    EXPECT_EQ(o.body, "secret");
    // The resolver was asked once, with the dot still on the name.
    EXPECT_EQ(*asked, std::vector<std::string>{name + "."});
  }
}

// Records the TLS session has already taken off the socket are invisible to
// poll: a pump takes every one of them, so a body waiting in the socket comes
// out in a few pumps, not one per 16 KB record. Bodies that end with the
// connection come out whole even when the close arrives with the last bytes.
TEST(HttpClientStream, TlsPumpsTakeEverythingTheSessionHolds) {
  using namespace std::chrono_literals;
  vxtest::TlsTestIdentity identity;
  LoopbackHttpServer server(nullptr, &identity);
  // 240 KB is 15 TLS records of 16 KB.
  std::string body(240 * 1024, 'x');
  for (size_t i = 0; i < body.size(); ++i) body[i] = char('a' + i % 26);
  LoopbackResponse closed = LoopbackResponse::text(body);
  closed.framing = LoopbackResponse::Framing::Close;
  server.route("/sized", LoopbackResponse::text(body));
  server.route("/closed", closed);
  plat::HttpStreamOptions options;
  options.trustedCertificatesFile = identity.certificateFile();
  for (const char* path : {"/sized", "/closed"}) {
    plat::HttpRequestMessage m;
    m.url = *plat::Url::parse(server.url(path, "localhost"));
    HttpClientStream s(m, nullptr, options);
    ASSERT_TRUE(s.open());
    std::string got;
    int pumpsWithBytes = 0;
    bool head = false, done = false, failed = false;
    // 1 MB, so one read can take all the session holds.
    std::vector<uint8_t> buf(1 << 20);
    while (!done) {
      bool bytes = false;
      s.pump(5.0, [&](HttpClientStream::Event e) {
        if (e == HttpClientStream::Event::HeadersComplete) head = true;
        if (e == HttpClientStream::Event::HasBytes) {
          bytes = true;
          got.append(reinterpret_cast<char*>(buf.data()), s.read(buf.data(), buf.size()));
        }
        if (e == HttpClientStream::Event::Error) failed = true;
        if (e == HttpClientStream::Event::End || e == HttpClientStream::Event::Error) done = true;
      });
      pumpsWithBytes += bytes;
      // Let the server fill the socket before the body is read.
      if (head && got.empty() && !bytes) {
        std::this_thread::sleep_for(300ms);
        head = false;
      }
    }
    EXPECT_FALSE(failed) << path << " " << s.error().description();
    EXPECT_TRUE(got == body) << path << " " << got.size();
    // 15 records of 16 KB; at least 128 KB wait in the socket at the start.
    EXPECT_LE(pumpsWithBytes, 10) << path;
  }
}

TEST(HttpClientStream, GoesThroughProxies) {
  // The loopback server plays the proxy: plain requests arrive in absolute
  // form; a tunnel request is refused with 407, and with no login for this
  // proxy the stream fails as refused.
  LoopbackHttpServer proxy([](const vxtest::LoopbackRequest& r) {
    // Every CONNECT is refused with a Basic challenge that the stream has no login for.
    if (r.method == "CONNECT") {
      auto res = LoopbackResponse::text("", 407);
      res.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"p\"");
      return res;
    }
    // Plain requests echo their target, exposing the absolute form sent to a proxy.
    return LoopbackResponse::text("proxied " + r.target);
  });
  plat::HttpStreamOptions via;
  // The proxy is given with its last two fields empty.
  via.proxy = plat::ProxyServer{"127.0.0.1", proxy.port(), "", ""};
  EXPECT_EQ(exchange("http://example.invalid/a?b", via).body, "proxied http://example.invalid/a?b");
  // HTTPS needs a CONNECT tunnel, which the 407 refuses, so the stream fails as ProxyRefused.
  auto tunnel = exchange("https://example.invalid/", via);
  EXPECT_FALSE(tunnel.ok);
  EXPECT_EQ(tunnel.error.code(), long(plat::HttpStreamError::ProxyRefused));
  // The tunnel target is host:port, with 443 filled in for https.
  EXPECT_EQ(proxy.requests().back().target, "example.invalid:443");
}

}  // namespace
