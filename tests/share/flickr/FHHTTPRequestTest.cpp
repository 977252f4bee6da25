/*
 * Exercises the Flickr HTTP request against a loopback server, with a recorder delegate that logs
 * each callback by name so whole sequences of status, progress, completion, failure and cancel can
 * be compared. Each test starts an exchange with performMethod, then runs the fixture's event loop
 * until the recorder sees complete, fail or cancel. The loop's clock is separate from real time:
 * advance moves it forward so deadline and timeout cases run without waiting. Held, trickling and
 * cut-off responses on the server supply the timing and failure cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpBodySource.h"
#include "platform/net/UrlRequest.h"
#include "share/flickr/FHHTTPRequest.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/TlsTestIdentity.h"

namespace {

using namespace share::flickr;
using vxtest::LoopbackResponse;

// Each callback appends its name to events, so tests can check both the order and the count of
// callbacks.
class TransportRecorder : public FHHTTPRequestDelegate {
 public:
  std::vector<std::string> events;
  // One pair per sentBytes call, in order, holding the bytes sent so far and the total; the
  // timeout test reads the last pair.
  std::vector<std::pair<uint64_t, uint64_t>> sent;
  unsigned status = 0;
  std::string streamed, failure;
  // Set before the exchange starts: stream is what streamsReceivedBytes returns, which sends the
  // body to writeReceivedBytes instead of the request's buffer, and cancelOnStatus cancels the
  // request from inside the status callback.
  bool stream = false, cancelOnStatus = false;
  size_t largestBlock = 0;

  void didReceiveStatusCode(FHHTTPRequest& r, unsigned code, const plat::Url&, const plat::HttpHeaders&) override {
    events.push_back("status");
    status = code;
    if (cancelOnStatus) r.cancel();
  }
  void sentBytes(FHHTTPRequest&, uint64_t bytes, uint64_t total) override {
    events.push_back("sent");
    sent.emplace_back(bytes, total);
  }
  bool streamsReceivedBytes() const override { return stream; }
  void writeReceivedBytes(FHHTTPRequest&, const uint8_t* bytes, size_t size, uint64_t) override {
    events.push_back("write");
    streamed.append(reinterpret_cast<const char*>(bytes), size);
    // Kept so the streaming test can check that no block was larger than the read buffer size it
    // set.
    largestBlock = std::max(largestBlock, size);
  }
  void receivedBytes(FHHTTPRequest&, uint64_t, uint64_t) override { events.push_back("received"); }
  void httpRequestDidComplete(FHHTTPRequest&) override { events.push_back("complete"); }
  void didFailWithError(FHHTTPRequest&, const std::string& error) override {
    events.push_back("fail");
    failure = error;
  }
  void httpRequestDidCancel(FHHTTPRequest&) override { events.push_back("cancel"); }
  // runToEnd polls this, so each table-driven test clears events before a new case; otherwise the
  // previous case's ending event would stop the wait at once.
  bool ended() const {
    for (auto& e : events)
      if (e == "complete" || e == "fail" || e == "cancel") return true;
    return false;
  }
  size_t count(const std::string& e) const { return std::count(events.begin(), events.end(), e); }
};

// A body stream that gives `give` bytes and then ends (or fails).
class ShortSource final : public plat::HttpBodySource {
 public:
  ShortSource(size_t give, bool fail) : left_(give), fail_(fail) {}
  // No length is offered, so the size passed to performMethod is the only size the request is
  // told.
  std::optional<uint64_t> length() const override { return std::nullopt; }
  // Fills up to max bytes with 'x' until give is used up, then returns -1 when fail is set and 0
  // (end of stream) otherwise; with give 50 and a declared size of 100 the body falls 50 bytes
  // short.
  ssize_t read(uint8_t* buffer, size_t max) override {
    if (left_ == 0) return fail_ ? -1 : 0;
    size_t n = std::min(max, left_);
    std::fill(buffer, buffer + n, 'x');
    left_ -= n;
    return ssize_t(n);
  }

 private:
  size_t left_;
  bool fail_;
};

class FHHTTPRequestTest : public vxtest::VexloTest {
 protected:
  // Each test gets a new request on the fixture's loop; the recorder is both handed to the request
  // and kept here so tests can read what it logged.
  void SetUp() override {
    request = std::make_unique<FHHTTPRequest>(&loop());
    recorder = std::make_shared<TransportRecorder>();
    request->setDelegate(recorder);
  }
  // Gives the loop 20 seconds to produce an ending event and fails the test otherwise.
  void runToEnd() { ASSERT_TRUE(loop().runUntil([&] { return recorder->ended(); }, 20)); }
  // Yields nullopt if the server's URL does not parse, which performMethod refuses, as
  // RefusesWhatCannotStart shows.
  std::optional<plat::Url> url(const std::string& path) { return plat::Url::parse(server.url(path)); }

  vxtest::LoopbackHttpServer server;
  std::unique_ptr<FHHTTPRequest> request;
  std::shared_ptr<TransportRecorder> recorder;
};

TEST_F(FHHTTPRequestTest, ExchangeSendsItsHeadersAndBuffersTheAnswer) {
  server.route("/echo", LoopbackResponse::text("<rsp stat=\"ok\"/>"));
  request->setUserAgent("Vexlo");
  request->setContentType("text/plain");
  // The explicit Content-Type header takes precedence over setContentType, since the server
  // receives application/x-www-form-urlencoded.
  request->setRequestHeader({{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Extra", "1"}});
  ASSERT_TRUE(request->performMethod("POST", url("/echo"), "a=1&b=2"));
  EXPECT_TRUE(request->isRunning());
  EXPECT_FALSE(request->performMethod("GET", url("/echo")));  // busy: refused, nothing changes
  runToEnd();
  EXPECT_EQ(recorder->events.back(), "complete");
  EXPECT_EQ(recorder->count("status"), 1u);
  EXPECT_EQ(recorder->status, 200u);
  EXPECT_EQ(request->receivedData(), "<rsp stat=\"ok\"/>");
  EXPECT_EQ(request->receivedContentType(), "text/plain");
  EXPECT_FALSE(request->isRunning());
  ASSERT_EQ(server.requestCount(), 1u);
  auto sent = server.requests()[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.body, "a=1&b=2");
  EXPECT_EQ(sent.header("User-Agent"), "Vexlo");
  EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
  // 7 is the byte length of "a=1&b=2".
  EXPECT_EQ(sent.header("Content-Length"), "7");
  EXPECT_EQ(sent.header("X-Extra"), "1");
  // The body stays until it is taken or the next exchange starts.
  EXPECT_EQ(request->getReceivedDataAndDetachFromRequest(), "<rsp stat=\"ok\"/>");
  // Detaching hands the body to the caller and leaves the request's buffer empty.
  EXPECT_EQ(request->receivedData(), "");
}

TEST_F(FHHTTPRequestTest, StreamedBodySendsContentLengthOnlyForAGivenSize) {
  server.setFallback([](const vxtest::LoopbackRequest&) { return LoopbackResponse::text("ok"); });
  struct Case {
    uint64_t size;
    std::string contentLength;
  } cases[] = {{0, ""}, {4294967295u, ""}, {FHHTTPRequest::kUnknownSize, ""}, {5, "5"}};
  for (auto& c : cases) {
    recorder->events.clear();
    // The request is given a factory rather than a source, and each case builds a fresh one.
    auto body = [] { return plat::HttpBodySource::fromData({'h', 'e', 'l', 'l', 'o'}); };
    ASSERT_TRUE(request->performMethod("POST", url("/up"), body, c.size));
    runToEnd();
    EXPECT_EQ(recorder->events.back(), "complete") << c.size;
    auto last = server.requests().back();
    EXPECT_EQ(last.header("Content-Length"), c.contentLength) << c.size;
    EXPECT_EQ(last.body, "hello") << c.size;
  }
}

TEST_F(FHHTTPRequestTest, ResponseWithoutBodyStillReportsItsStatusFirst) {
  server.route("/empty", LoopbackResponse::text("", 204));
  ASSERT_TRUE(request->performMethod("GET", url("/empty")));
  runToEnd();
  // A sent event comes before status even for a GET, and an empty 204 answer produces no received
  // or write event.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"sent", "status", "complete"}));
  EXPECT_EQ(recorder->status, 204u);
}

TEST_F(FHHTTPRequestTest, CancelInTheStatusCallbackStopsAtOnce) {
  server.route("/big", LoopbackResponse::text(std::string(100000, 'b')));
  recorder->cancelOnStatus = true;
  ASSERT_TRUE(request->performMethod("GET", url("/big")));
  runToEnd();
  loop().runUntil([] { return false; }, 0.2);  // late engine events reach nobody
  // Cancelling inside didReceiveStatusCode ends the exchange with neither a complete nor a fail
  // event, and no part of the 100000-byte body is buffered.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"sent", "status", "cancel"}));
  EXPECT_EQ(request->receivedData(), "");
  EXPECT_FALSE(request->isRunning());
  // Cancelling also removes the request's timers from the loop.
  EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(FHHTTPRequestTest, StreamingDelegateGetsEveryBlockInsteadOfTheBuffer) {
  std::string body(50000, 'z');
  // A distinct first byte makes a lost or reordered first block show up in the comparison below.
  body[0] = 'a';
  server.route("/stream", LoopbackResponse::text(body));
  recorder->stream = true;
  request->setReadBufferSize(4096);
  ASSERT_TRUE(request->performMethod("GET", url("/stream")));
  runToEnd();
  EXPECT_EQ(recorder->streamed, body);
  // No block exceeds the 4096-byte read buffer set above, so the 50000-byte body arrives in at
  // least 13 blocks.
  EXPECT_LE(recorder->largestBlock, 4096u);
  EXPECT_EQ(request->receivedData(), "");
  // While streaming, receivedBytes is never called and receivedData stays empty.
  EXPECT_EQ(recorder->count("received"), 0u);
}

TEST_F(FHHTTPRequestTest, SilentServerTimesOutBetweenTAndTPlusOneSecondsAfterTheBody) {
  LoopbackResponse held = LoopbackResponse::text("late");
  held.hold = true;
  server.route("/held", held);
  // Puts the request on the loop's clock so that advance moves its timeout.
  request->setClock(loop().sharedClock());
  request->setTimeoutInterval(10);
  ASSERT_TRUE(request->performMethod("POST", url("/held"), std::string(3000, 'p')));
  ASSERT_TRUE(server.waitForHeld(1, 10));
  loop().runUntil([] { return false; }, 0.3);  // the engine's report of the written body
  // At exactly the 10-second interval nothing has ended and the last progress report covers the
  // whole 3000-byte body; the next second crosses the limit, so the timeout fires within (10, 11]
  // seconds.
  loop().advance(10.0);
  EXPECT_FALSE(recorder->ended());
  ASSERT_FALSE(recorder->sent.empty());
  EXPECT_EQ(recorder->sent.back(), (std::pair<uint64_t, uint64_t>{3000, 3000}));
  loop().advance(1.0);
  EXPECT_EQ(recorder->events.back(), "fail");
  EXPECT_EQ(recorder->failure, kFHHTTPRequestTimeoutError);
  EXPECT_FALSE(request->isRunning());
  // Lets the server finish the connection it was holding.
  server.releaseHeld();
}

TEST_F(FHHTTPRequestTest, WatchdogsCountRealTimeNotTheLoopsClock) {
  LoopbackResponse held = LoopbackResponse::text("late");
  held.hold = true;
  server.route("/held", held);
  // Unlike the previous test there is no setClock here, so jumping the loop's clock does not fire
  // the timeout.
  request->setTimeoutInterval(10);
  ASSERT_TRUE(request->performMethod("GET", url("/held")));
  ASSERT_TRUE(server.waitForHeld(1, 10));
  loop().advance(60.0);  // a headless script's jump: the watchdogs tick, little real time passes
  EXPECT_FALSE(recorder->ended());
  // Once the server answers, the exchange completes with the held body despite the 60-second jump.
  server.releaseHeld();
  runToEnd();
  EXPECT_EQ(recorder->events.back(), "complete");
  EXPECT_EQ(request->receivedData(), "late");
}

// A server that answers a byte at a time never lets the (real-time)
// watchdogs fire; the exchange's deadline, on the loop's clock, ends it.
TEST_F(FHHTTPRequestTest, TricklingServerTimesOutAtTheExchangeDeadline) {
  LoopbackResponse drip = LoopbackResponse::endlessBody("text/xml");
  drip.trickleBytes = 1;
  drip.trickleInterval = 0.05;
  server.route("/drip", drip);
  request->setTimeoutInterval(10);
  ASSERT_TRUE(request->performMethod("GET", url("/drip")));
  // Waiting for two real received events ensures the exchange is under way before the clock jumps.
  ASSERT_TRUE(loop().runUntil([&] { return recorder->count("received") >= 2; }, 10));
  // One second before kUrlExchangeDeadline the exchange is still open; the final second ends it
  // with the timeout error.
  loop().advance(plat::kUrlExchangeDeadline - 1);
  EXPECT_FALSE(recorder->ended());
  loop().advance(1);
  ASSERT_TRUE(recorder->ended());
  EXPECT_EQ(recorder->events.back(), "fail");
  EXPECT_EQ(recorder->failure, kFHHTTPRequestTimeoutError);
  EXPECT_FALSE(request->isRunning());
}

TEST_F(FHHTTPRequestTest, TransportFailuresAreReportedAsTheirTexts) {
  LoopbackResponse cut = LoopbackResponse::text(std::string(1000, 'c'));
  // The connection closes after 10 of the 1000 body bytes.
  cut.closeAfterBodyBytes = 10;
  server.route("/cut", cut);
  server.route("/huge", LoopbackResponse::text(std::string(5000, 'h')));
  // Ends past the limit below, so a request without one finishes.
  LoopbackResponse endless = LoopbackResponse::endlessBody();
  // 4 * 4096 is 16384 bytes, four times the maxResponseSize set below.
  endless.closeAfterBodyBytes = 4 * 4096;
  server.route("/endless", endless);
  // Nothing listens there: the request must not even try.
  server.route("/away", LoopbackResponse::redirect(302, "http://127.0.0.2:9/elsewhere"));
  struct Case {
    const char* path;
    std::function<FHHTTPRequest::BodyStream()> body;
    const char* error;
  } cases[] = {
      {"/cut", nullptr, kFHHTTPRequestConnectionLostError},
      {"/huge", nullptr, kFHHTTPRequestResponseTooLargeError},
      {"/endless", nullptr, kFHHTTPRequestResponseTooLargeError},
      // A body that ends before its size, or fails to read, never goes out short.
      {"/cut", [] { return FHHTTPRequest::BodyStream([] { return std::make_shared<ShortSource>(50, false); }); },
       kFHHTTPRequestConnectionLostError},
      {"/cut", [] { return FHHTTPRequest::BodyStream([] { return std::make_shared<ShortSource>(50, true); }); },
       kFHHTTPRequestConnectionLostError},
      // A body is not sent on to another origin.
      {"/away", [] { return FHHTTPRequest::BodyStream([] { return std::make_shared<ShortSource>(100, false); }); },
       kFHHTTPRequestRedirectedAwayError},
  };
  // Applies to every case; /huge at 5000 bytes is already over it.
  request->setMaxResponseSize(4096);
  for (auto& c : cases) {
    recorder->events.clear();
    // Body cases POST a stream declared as 100 bytes; the first two sources give only 50, while
    // the /away source gives the full 100.
    bool started = c.body ? request->performMethod("POST", url(c.path), c.body(), 100)
                          : request->performMethod("GET", url(c.path));
    ASSERT_TRUE(started) << c.path;
    runToEnd();
    EXPECT_EQ(recorder->events.back(), "fail") << c.path;
    EXPECT_EQ(recorder->failure, c.error) << c.path;
    EXPECT_FALSE(request->isRunning());
    // Even after a failure, the buffer never holds more than maxResponseSize.
    EXPECT_LE(request->receivedData().size(), request->maxResponseSize()) << c.path;
  }
  // Checked across every request the server recorded: none arrived with exactly the 50 bytes the
  // short sources produced.
  for (auto& r : server.requests()) EXPECT_NE(r.body.size(), 50u);
}

TEST_F(FHHTTPRequestTest, TlsPeerIsVerified) {
  // The certificate is issued for the name "localhost".
  vxtest::TlsTestIdentity identity("localhost");
  vxtest::LoopbackHttpServer tls([](const vxtest::LoopbackRequest&) { return LoopbackResponse::text("secure"); },
                                 &identity);
  struct Case {
    const char* what;
    std::string host;
    bool trustTheCertificate;
    bool completes;
  } cases[] = {
      {"untrusted certificate", "localhost", false, false},
      {"host name mismatch", "127.0.0.1", true, false},
      {"trusted and matching", "localhost", true, true},
  };
  for (auto& c : cases) {
    recorder->events.clear();
    plat::HttpStreamOptions options;
    if (c.trustTheCertificate) options.trustedCertificatesFile = identity.certificateFile();
    request->setStreamOptions(options);
    ASSERT_TRUE(request->performMethod("GET", plat::Url::parse(tls.url("/", c.host))));
    runToEnd();
    EXPECT_EQ(recorder->events.back(), c.completes ? "complete" : "fail") << c.what;
    if (c.completes) {
      EXPECT_EQ(request->receivedData(), "secure");
    }
  }
}

// Owns its request; on the first bytes whoever holds it lets go, so it and
// its request end as soon as the transport drops its own reference.
class DroppingOwner final : public FHHTTPRequestDelegate {
 public:
  std::unique_ptr<FHHTTPRequest> owned;
  // Points at the test's shared_ptr to this owner; std::exchange clears it so the reset runs at
  // most once.
  std::shared_ptr<DroppingOwner>* holder = nullptr;
  void receivedBytes(FHHTTPRequest&, uint64_t, uint64_t) override {
    if (auto* h = std::exchange(holder, nullptr)) h->reset();
  }
};

TEST_F(FHHTTPRequestTest, DelegateMayLetGoOfTheRequestInACallback) {
  server.route("/many", LoopbackResponse::text(std::string(5000, 'm')));
  auto owner = std::make_shared<DroppingOwner>();
  std::weak_ptr<DroppingOwner> watch = owner;
  owner->holder = &owner;
  owner->owned = std::make_unique<FHHTTPRequest>(&loop());
  owner->owned->setDelegate(owner);
  // A 16-byte read buffer splits the 5000-byte body into many reads, so callbacks continue after
  // the owner lets go.
  owner->owned->setReadBufferSize(16);
  ASSERT_TRUE(owner->owned->performMethod("GET", url("/many")));
  // Passes once the weak_ptr expires; the extra 0.2 seconds lets any later engine events arrive
  // after the owner and its request are gone.
  ASSERT_TRUE(loop().runUntil([&] { return watch.expired(); }, 20));
  loop().runUntil([] { return false; }, 0.2);
}

// A missing URL, a non-HTTP scheme and a method containing a space are each refused before
// anything starts, so the delegate hears nothing.
TEST_F(FHHTTPRequestTest, RefusesWhatCannotStart) {
  EXPECT_FALSE(request->performMethod("GET", std::nullopt));
  EXPECT_FALSE(request->performMethod("GET", plat::Url::parse("ftp://127.0.0.1/x")));
  EXPECT_FALSE(request->performMethod("BAD METHOD", url("/x")));
  EXPECT_FALSE(request->isRunning());
  EXPECT_TRUE(recorder->events.empty());
}

TEST_F(FHHTTPRequestTest, WaitingPerformReturnsWhenTheExchangeEnded) {
  server.route("/w", LoopbackResponse::text("done"));
  // With this set, performMethod returns only after the exchange has ended, so the test needs no
  // runToEnd.
  request->setShouldWaitUntilDone(true);
  ASSERT_TRUE(request->performMethod("GET", url("/w")));
  EXPECT_FALSE(request->isRunning());
  EXPECT_EQ(recorder->events.back(), "complete");
  EXPECT_EQ(request->receivedData(), "done");
}

}  // namespace
