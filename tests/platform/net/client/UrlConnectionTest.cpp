#include "platform/net/UrlConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/core/NetworkActivity.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/detail/RunningConnections.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/TlsTestIdentity.h"

using plat::UrlConnection;
using plat::UrlRequest;
using plat::UrlResponse;
using vxtest::LoopbackHttpServer;
using vxtest::LoopbackResponse;

namespace {

// Records every event with the thread it came on.
struct Recorder : plat::UrlConnectionDelegate {
  std::vector<std::string> events;
  std::string body;
  std::vector<int> statuses;
  plat::Error error;
  bool done = false, offThread = false;
  int64_t uploaded = 0, expectedUpload = 0;
  bool refuseRedirects = false;
  // Changes the request a redirect proposes before answering with it.
  std::function<void(UrlRequest&)> editRedirect;
  std::optional<std::pair<std::string, std::string>> credential;
  bool cancelChallenge = false;
  std::thread::id loopThread = std::this_thread::get_id();

  void note(const std::string& e) {
    if (std::this_thread::get_id() != loopThread) offThread = true;
    events.push_back(e);
  }
  std::optional<UrlRequest> willSendRequest(UrlConnection&, const UrlRequest& r, const UrlResponse* redirect) override {
    note("redirect " + std::to_string(redirect ? redirect->statusCode : 0) + " " + r.method + " " + r.url.path());
    if (refuseRedirects) return std::nullopt;
    UrlRequest answer = r;
    if (editRedirect) editRedirect(answer);
    return answer;
  }
  void didReceiveAuthenticationChallenge(UrlConnection& c, const plat::UrlAuthenticationChallenge& ch) override {
    note("challenge " + ch.protectionSpace.authenticationMethod + " " + ch.protectionSpace.realm + " " +
         std::to_string(ch.previousFailureCount));
    if (cancelChallenge) c.cancelChallenge();
    else if (credential && ch.previousFailureCount == 0) c.useCredential(credential->first, credential->second);
    else c.continueWithoutCredential();
  }
  void didReceiveResponse(UrlConnection&, const UrlResponse& r) override {
    note("response " + std::to_string(r.statusCode));
    statuses.push_back(r.statusCode);
  }
  void didReceiveData(UrlConnection&, const std::string& d) override {
    if (std::this_thread::get_id() != loopThread) offThread = true;
    body += d;
  }
  void didSendBodyData(UrlConnection&, int64_t, int64_t total, int64_t expected) override {
    uploaded = total;
    expectedUpload = expected;
  }
  void didFinishLoading(UrlConnection&) override {
    note("finish");
    done = true;
  }
  void didFailWithError(UrlConnection&, const plat::Error& e) override {
    note("fail " + std::to_string(e.code()));
    error = e;
    done = true;
  }
};

struct Load {
  Load() = default;
  explicit Load(std::shared_ptr<plat::Clock> clock) : loop(std::move(clock)) {}
  plat::RunLoop loop;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<UrlConnection> connection;

  void start(UrlRequest request) {
    connection = UrlConnection::create(std::move(request), recorder, &loop);
    connection->start();
  }
  bool wait(double seconds = 10) { return loop.runUntil([&] { return recorder->done; }, seconds); }
};

UrlRequest requestFor(const std::string& url) { return UrlRequest(*plat::Url::parse(url)); }

// `reply` sent one byte every `interval` seconds.
LoopbackResponse trickling(LoopbackResponse reply, double interval) {
  reply.trickleBytes = 1;
  reply.trickleInterval = interval;
  return reply;
}

TEST(UrlConnection, LoadsAndDeliversOnTheLoop) {
  LoopbackHttpServer server;
  auto r = LoopbackResponse::text(std::string(100000, 'x'));
  r.framing = LoopbackResponse::Framing::Chunked;
  // Held until the count is read: a load that finished first would have
  // ended its count already.
  r.hold = true;
  server.route("/file", r);
  // Connections that earlier tests cancelled count until their threads end;
  // wait for them, so this test sees only its own work.
  const auto quietBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (plat::NetworkActivity::shared().count() != 0 && std::chrono::steady_clock::now() < quietBy)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Load run;
  int idle = plat::NetworkActivity::shared().count();
  ASSERT_EQ(idle, 0) << "network work of an earlier test never ended";
  run.start(requestFor(server.url("/file")));
  EXPECT_EQ(plat::NetworkActivity::shared().count(), idle + 1);  // counted from the start
  ASSERT_TRUE(server.waitForHeld(1, 10));
  EXPECT_EQ(plat::NetworkActivity::shared().count(), idle + 1) << "counted while the server holds the reply";
  server.releaseHeld();
  ASSERT_TRUE(run.wait());
  EXPECT_EQ(run.recorder->events, (std::vector<std::string>{"response 200", "finish"}));
  EXPECT_TRUE(run.loop.runUntil([&] { return plat::NetworkActivity::shared().count() == idle; }, 5));
  EXPECT_EQ(run.recorder->body.size(), 100000u);
  EXPECT_FALSE(run.recorder->offThread);
}

TEST(UrlConnection, RedirectsAreOfferedAndMayBeRefused) {
  LoopbackHttpServer server;
  server.route("/a", LoopbackResponse::redirect(302, "/b"));
  server.route("/b", LoopbackResponse::redirect(303, server.url("/c")));
  server.route("/c", LoopbackResponse::text("end"));
  {
    Load run;
    auto req = requestFor(server.url("/a"));
    req.method = "POST";
    req.body = "payload";
    run.start(req);
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.recorder->events, (std::vector<std::string>{"redirect 302 GET /b", "redirect 303 GET /c",
                                                              "response 200", "finish"}));
    EXPECT_EQ(run.recorder->body, "end");
    EXPECT_EQ(run.connection->currentRequest().url.path(), "/c");
  }
  {
    Load run;
    run.recorder->refuseRedirects = true;
    run.start(requestFor(server.url("/a")));
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.recorder->events, (std::vector<std::string>{"redirect 302 GET /b", "response 302", "finish"}));
  }
  // A loop of redirects ends with an error.
  server.route("/loop", LoopbackResponse::redirect(307, "/loop"));
  Load run;
  run.start(requestFor(server.url("/loop")));
  ASSERT_TRUE(run.wait());
  EXPECT_EQ(run.recorder->error.code(), plat::UrlErrorHttpTooManyRedirects);
}

// A second origin listens on 127.0.0.2 at the same port, so only the host
// tells it apart, and a third on 127.0.0.1 at another port. A request that
// carried a body or a credential sends nothing there, whatever the status;
// only a plain one goes on. (The policy over both HTTP layers is the table
// of tests/net/http/RedirectPolicyTest.cpp.)
TEST(UrlConnection, ARedirectToAnotherOriginTakesNoBodyAndNoCredential) {
  LoopbackHttpServer here;
  LoopbackHttpServer otherHost(nullptr, nullptr, "127.0.0.2", here.port());
  LoopbackHttpServer otherPort;
  for (LoopbackHttpServer* s : {&here, &otherHost, &otherPort}) s->route("/landing", LoopbackResponse::text("landed"));
  auto landings = [](const LoopbackHttpServer& s) {
    std::vector<vxtest::LoopbackRequest> out;
    for (auto& r : s.requests())
      if (r.path() == "/landing") out.push_back(r);
    return out;
  };
  enum class Goes : uint8_t { Refused, Plain, Whole };
  struct Case {
    const char* name;
    int status;
    std::string method, target, body;
    std::vector<std::pair<std::string, std::string>> headers;
    LoopbackHttpServer* to;
    Goes goes;
  } cases[] = {
      {"307 keeps the body", 307, "POST", "/go", "photo", {}, &otherHost, Goes::Refused},
      {"308 keeps the body", 308, "POST", "/go", "photo", {}, &otherHost, Goes::Refused},
      {"another port is another origin", 307, "POST", "/go", "photo", {}, &otherPort, Goes::Refused},
      {"301 after a PUT", 301, "PUT", "/go", "photo", {}, &otherHost, Goes::Refused},
      {"302 after a POST", 302, "POST", "/go", "photo", {}, &otherHost, Goes::Refused},
      {"303 after a POST", 303, "POST", "/go", "photo", {}, &otherHost, Goes::Refused},
      {"a password", 302, "GET", "/go", "", {{"Authorization", "Basic YW5uOnB3"}}, &otherHost, Goes::Refused},
      {"a cookie", 302, "GET", "/go", "", {{"Cookie", "session=s3cr3t"}}, &otherHost, Goes::Refused},
      {"signed in its query", 302, "GET", "/go?oauth_token=T&oauth_signature=S", "", {}, &otherHost, Goes::Refused},
      {"signed in its header", 302, "GET", "/go", "", {{"Authorization", "OAuth oauth_signature=\"S\""}}, &otherHost,
       Goes::Refused},
      {"signed in its form", 303, "POST", "/go", "oauth_token=T&oauth_signature=S",
       {{"Content-Type", "application/x-www-form-urlencoded"}}, &otherHost, Goes::Refused},
      {"signed in a multipart form", 302, "POST", "/go",
       "--B\r\nContent-Disposition: form-data; name=\"oauth_signature\"\r\n\r\nS\r\n--B--\r\n",
       {{"Content-Type", "multipart/form-data; boundary=B"}}, &otherHost, Goes::Refused},
      {"a plain GET", 302, "GET", "/go", "", {{"Accept", "text/plain"}}, &otherHost, Goes::Plain},
      {"the same origin keeps everything", 307, "POST", "/go", "photo",
       {{"Authorization", "OAuth oauth_signature=\"S\""}, {"Cookie", "session=s3cr3t"}}, &here, Goes::Whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    here.route(c.target, LoopbackResponse::redirect(c.status, c.to->url("/landing")));
    const size_t before = landings(*c.to).size();
    Load run;
    auto request = requestFor(here.url(c.target));
    request.method = c.method;
    request.body = c.body;
    for (auto& [name, value] : c.headers) request.headers.set(name, value);
    run.start(request);
    ASSERT_TRUE(run.wait());
    if (c.goes == Goes::Refused) {
      EXPECT_EQ(run.recorder->error.code(), plat::UrlErrorRedirectToOtherOrigin);
      EXPECT_EQ(landings(*c.to).size(), before);
      continue;
    }
    EXPECT_EQ(run.recorder->body, "landed");
    ASSERT_EQ(landings(*c.to).size(), before + 1);
    const vxtest::LoopbackRequest landed = landings(*c.to).back();
    EXPECT_EQ(landed.body, c.body);
    for (auto& [name, value] : c.headers) EXPECT_EQ(landed.header(name), value) << name;
  }

  // A delegate cannot put back what the rule held back.
  here.route("/go", LoopbackResponse::redirect(302, otherHost.url("/landing")));
  for (auto edit : std::vector<std::function<void(UrlRequest&)>>{
           [](UrlRequest& r) { r.body = "photo"; },
           [](UrlRequest& r) { r.headers.set("Authorization", "Basic YW5uOnB3"); }}) {
    const size_t before = otherHost.requestCount();
    Load run;
    run.recorder->editRedirect = edit;
    run.start(requestFor(here.url("/go")));
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.recorder->error.code(), plat::UrlErrorRedirectToOtherOrigin);
    EXPECT_EQ(otherHost.requestCount(), before);
  }
}

// A login the caller gives for a proxy answers that proxy's 407, and goes
// to the proxy alone: on the CONNECT that opens the tunnel, never inside it
// to the origin. The delegate hears nothing of the proxy's challenge.
TEST(UrlConnection, AProxysCredentialGoesToTheProxyAlone) {
  vxtest::TlsTestIdentity identity("localhost", "127.0.0.1");
  LoopbackHttpServer origin([](const vxtest::LoopbackRequest&) { return LoopbackResponse::text("inside"); }, &identity);
  const std::string credential = plat::HttpAuthentication::basicHeaderValue("ann", "pw");
  LoopbackHttpServer proxy([&](const vxtest::LoopbackRequest& r) {
    if (r.method != "CONNECT") return LoopbackResponse::text("tunnels only", 405);
    if (r.header("Proxy-Authorization") != credential) {
      auto challenge = LoopbackResponse::text("who are you", 407);
      challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"gate\"");
      return challenge;
    }
    LoopbackResponse open;
    open.tunnel = true;
    return open;
  });
  plat::HttpStreamOptions options;
  options.trustedCertificatesFile = identity.certificateFile();
  options.proxy = plat::ProxyServer{"127.0.0.1", proxy.port(), "", ""};
  options.proxyCredentials.push_back({"127.0.0.1", proxy.port(), "ann", "pw"});
  Load run;
  run.connection = UrlConnection::create(requestFor(origin.url("/inside")), run.recorder, &run.loop, options);
  run.connection->start();
  ASSERT_TRUE(run.wait());
  EXPECT_EQ(run.recorder->events, (std::vector<std::string>{"response 200", "finish"}));
  EXPECT_EQ(run.recorder->body, "inside");
  const auto asked = proxy.requests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].header("Proxy-Authorization"), credential);
  ASSERT_EQ(origin.requests().size(), 1u);
  EXPECT_FALSE(origin.requests()[0].hasHeader("Proxy-Authorization"));
}

// A worker lets go of its connection before it leaves the running list, so
// by then the connection's address may belong to one started meanwhile
// (the allocator reuses it at once). The list tells the two apart: the
// connection started in that window is still waited for. The reused address
// is shown by a second owner of the same address, since the sanitizers'
// allocator never hands a freed address out again so soon.
TEST(UrlConnection, AConnectionStartedWhileAnothersWorkerEndsIsWaitedFor) {
  plat::detail::RunningConnections list;
  auto ending = UrlConnection::create(requestFor("http://127.0.0.1:1/"), std::make_shared<Recorder>());
  const uint64_t endingTicket = list.enter(ending);
  std::shared_ptr<UrlConnection> startedMeanwhile(std::make_shared<int>(0), ending.get());
  list.enter(startedMeanwhile);
  list.leave(endingTicket);
  EXPECT_EQ(list.running().size(), 1u);
  EXPECT_FALSE(list.waitUntilNoneRuns(0));
}

TEST(UrlConnection, AuthenticationChallenge) {
  LoopbackHttpServer server([](const vxtest::LoopbackRequest& req) {
    if (req.header("Authorization") == "Basic " + std::string("YW5uOnB3")) return LoopbackResponse::text("secret");
    return LoopbackResponse::basicChallenge("vexlo");
  });
  {
    Load run;
    run.recorder->credential = std::make_pair("ann", "pw");
    run.start(requestFor(server.url("/p")));
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.recorder->events, (std::vector<std::string>{"challenge Basic vexlo 0", "response 200", "finish"}));
    EXPECT_EQ(run.recorder->body, "secret");
  }
  {
    // A wrong credential is challenged again; continuing without one loads the 401.
    Load run;
    run.recorder->credential = std::make_pair("ann", "wrong");
    run.start(requestFor(server.url("/p")));
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.recorder->events, (std::vector<std::string>{"challenge Basic vexlo 0", "challenge Basic vexlo 1",
                                                              "response 401", "finish"}));
  }
  Load run;
  run.recorder->cancelChallenge = true;
  run.start(requestFor(server.url("/p")));
  ASSERT_TRUE(run.wait());
  EXPECT_EQ(run.recorder->error.code(), plat::UrlErrorUserCancelledAuthentication);
}

TEST(UrlConnection, UploadProgressAndFailures) {
  LoopbackHttpServer server([](const vxtest::LoopbackRequest& req) {
    return LoopbackResponse::text(std::to_string(req.body.size()));
  });
  {
    Load run;
    auto req = requestFor(server.url("/up"));
    req.method = "PUT";
    req.body = std::string(300000, 'u');
    run.start(req);
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.recorder->body, "300000");
    EXPECT_EQ(run.recorder->uploaded, 300000);
    EXPECT_EQ(run.recorder->expectedUpload, 300000);
  }
  {
    Load run;
    run.start(requestFor("http://127.0.0.1:1/"));
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.recorder->error.code(), plat::UrlErrorCannotConnectToHost);
    EXPECT_EQ(run.recorder->error.domain(), plat::kUrlErrorDomain);
  }
  // The time-out counts real time without progress.
  auto stall = LoopbackResponse::text("late");
  stall.delayBeforeHead = 3;
  server.route("/stall", stall);
  Load run;
  auto req = requestFor(server.url("/stall"));
  req.timeoutInterval = 0.3;
  run.start(req);
  ASSERT_TRUE(run.wait());
  EXPECT_EQ(run.recorder->error.code(), plat::UrlErrorTimedOut);
}

// The deadline bounds the whole exchange on the loop's clock, however busy
// the peer keeps the line: a byte every 50 ms never trips the inactivity
// limit, but the exchange fails once the virtual clock reaches the deadline.
TEST(UrlConnection, DeadlineEndsATricklingExchangeOnTheLoopsClock) {
  LoopbackHttpServer server;
  server.route("/drip", trickling(LoopbackResponse::endlessBody("text/plain"), 0.05));
  auto clock = std::make_shared<plat::VirtualClock>();
  Load run(clock);
  auto req = requestFor(server.url("/drip"));
  req.deadline = 120;
  run.start(req);
  ASSERT_TRUE(run.loop.runUntil([&] { return run.recorder->body.size() >= 3; }, 10));
  run.loop.advance(119);
  run.loop.runOnce();
  EXPECT_FALSE(run.recorder->done) << "failed before its deadline";
  run.loop.advance(1);
  ASSERT_TRUE(run.recorder->done);
  EXPECT_EQ(run.recorder->events, (std::vector<std::string>{"response 200", "fail -1001"}));
  EXPECT_EQ(run.recorder->error.domain(), plat::kUrlErrorDomain);
  // Nothing more arrives once it has failed.
  size_t seen = run.recorder->body.size();
  auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < quiet) run.loop.runOnce();
  EXPECT_EQ(run.recorder->body.size(), seen);
  EXPECT_EQ(plat::UrlRequest().deadline, plat::kUrlExchangeDeadline) << "every request has a deadline by default";
}

// The deadline counts in real time as well: while the loop's virtual clock
// stands still, a trickling exchange still fails once the request's
// deadline (here one second) has passed.
TEST(UrlConnection, DeadlineEndsATricklingExchangeWhileTheLoopsClockStands) {
  LoopbackHttpServer server;
  server.route("/drip", trickling(LoopbackResponse::endlessBody("text/plain"), 0.05));
  auto clock = std::make_shared<plat::VirtualClock>();
  Load run(clock);
  auto req = requestFor(server.url("/drip"));
  req.deadline = 1;
  const double clockBefore = clock->now();
  run.start(req);
  EXPECT_TRUE(run.wait(20)) << "still running in real time";
  // A load still running would outlive its loop.
  EXPECT_TRUE(UrlConnection::cancelAllAndWait(10));
  EXPECT_EQ(run.recorder->events, (std::vector<std::string>{"response 200", "fail -1001"}));
  EXPECT_EQ(clock->now(), clockBefore);
}

// The deadline is the load's, counted from its first hop: a slow redirect
// and then a trickle that would end in time on a fresh clock still ends at
// the deadline.
TEST(UrlConnection, TheDeadlineCountsFromTheFirstHop) {
  LoopbackHttpServer server;
  auto slow = LoopbackResponse::redirect(302, "/drip");
  slow.delayBeforeHead = 1.2;
  server.route("/slow", slow);
  server.route("/drip", trickling(LoopbackResponse::text(std::string(14, 'x')), 0.1));
  auto clock = std::make_shared<plat::VirtualClock>();
  Load run(clock);
  auto req = requestFor(server.url("/slow"));
  req.deadline = 2;
  run.start(req);
  EXPECT_TRUE(run.wait(20));
  EXPECT_TRUE(UrlConnection::cancelAllAndWait(10));
  EXPECT_EQ(run.recorder->events,
            (std::vector<std::string>{"redirect 302 GET /drip", "response 200", "fail -1001"}));
}

// A proxy that takes the connection and never answers holds the load no
// longer than its idle limit: the CONNECT is the first thing it is sent.
TEST(UrlConnection, AProxyThatNeverAnswersFailsTheLoadByItsIdleLimit) {
  LoopbackHttpServer proxy([](const vxtest::LoopbackRequest&) {
    LoopbackResponse silent;
    silent.hold = true;
    return silent;
  });
  for (const char* url : {"https://shop.example.com/", "http://shop.example.com/"}) {
    SCOPED_TRACE(url);
    plat::HttpStreamOptions options;
    options.proxy = plat::ProxyServer{"127.0.0.1", proxy.port(), "", ""};
    Load run;
    auto req = requestFor(url);
    req.timeoutInterval = 0.5;
    run.connection = UrlConnection::create(req, run.recorder, &run.loop, options);
    run.connection->start();
    EXPECT_TRUE(run.wait(20));
    EXPECT_EQ(run.recorder->events, (std::vector<std::string>{"fail -1001"}));
  }
  proxy.releaseHeld();
}

// A loop that does not keep up with an endless reply holds at most the
// undelivered window: the connection stops reading, the sockets fill, and
// the peer stops sending, where it would otherwise go on while memory lasts.
TEST(UrlConnection, AnEndlessReplyWaitsForTheLoopInsteadOfPilingUp) {
  LoopbackHttpServer server;
  server.route("/endless", LoopbackResponse::endlessBody());
  Load run;
  run.start(requestFor(server.url("/endless")));
  // The loop is left alone until the peer has sent nothing more for a while.
  uint64_t sent = 0;
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int still = 0; still < 3 && std::chrono::steady_clock::now() < guard;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uint64_t now = server.endlessBytesSent();
    still = now == sent ? still + 1 : 0;
    sent = now;
  }
  EXPECT_EQ(server.endlessBytesSent(), sent) << "the peer was still sending";
  EXPECT_LT(sent, uint64_t(32) << 20);
  run.connection->cancel();
}

// Cancelling from another thread while the body trickles in: nothing more
// reaches the delegate, and the delegate is released.
TEST(UrlConnection, CancelFromAnyThreadSilencesTheDelegate) {
  LoopbackHttpServer server;
  auto slow = LoopbackResponse::text(std::string(4000, 's'));
  slow.trickleBytes = 100;
  slow.trickleInterval = 0.05;
  server.route("/slow", slow);
  Load run;
  run.start(requestFor(server.url("/slow")));
  ASSERT_TRUE(run.loop.runUntil([&] { return !run.recorder->body.empty(); }, 10));
  std::thread([c = run.connection] { c->cancel(); }).join();
  size_t seen = run.recorder->body.size();
  std::weak_ptr<Recorder> weak = run.recorder;
  auto events = run.recorder->events;
  run.recorder.reset();
  run.loop.runUntil([&] { return weak.expired(); }, 5);
  EXPECT_TRUE(weak.expired());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < deadline) run.loop.runOnce();
  EXPECT_EQ(events, (std::vector<std::string>{"response 200"}));
  EXPECT_LT(seen, 4000u);
}

// An owner that lets its own loop go once its load reads as cancelled (as
// a lookup run on a loop of its own does, while the program's end cancels
// every load from another thread) leaves the loop first: nothing is posted
// to it afterwards, neither the canceller's word nor the body the load's
// thread was about to hand over. A post to a loop already gone is a use of
// freed memory, which the sanitizer reports.
TEST(UrlConnection, AnOwnerThatLeavesItsLoopIsPostedNothingMore) {
  LoopbackHttpServer server;
  auto endless = LoopbackResponse::text("");
  endless.endless = true;
  server.route("/endless", endless);
  for (int i = 0; i < 300; ++i) {
    auto loop = std::make_unique<plat::RunLoop>();
    auto connection = UrlConnection::create(requestFor(server.url("/endless")), std::make_shared<Recorder>(), loop.get());
    connection->start();
    std::thread end([connection] { connection->cancel(); });
    while (!connection->isCancelled()) loop->runOnce();
    connection->leaveLoop();
    loop.reset();
    end.join();
  }
  EXPECT_TRUE(vxtest::waitForNetworkWorkToEnd());
}

}  // namespace
