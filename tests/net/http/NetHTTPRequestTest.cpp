#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "net/NetHTTPRequest.h"
#include "platform/core/Clock.h"
#include "platform/core/PendingWork.h"
#include "platform/net/HttpCookie.h"
#include "platform/net/LoopbackListener.h"
#include "platform/net/UrlRequest.h"
#include "platform/store/FileWrite.h"
#include "platform/store/Paths.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/TlsTestIdentity.h"
#include "net/http/RequestHarness.h"

using net::NetHTTPRequest;
using nettest::Recorder;
using vxtest::LoopbackHttpServer;
using vxtest::LoopbackResponse;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class NetHTTPRequestTest : public vxtest::VexloTest {
 protected:
  LoopbackHttpServer server;
  std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();

  std::shared_ptr<NetHTTPRequest> run(const std::string& path, std::function<void(NetHTTPRequest&)> setup = nullptr) {
    return runUrl(server.url(path), std::move(setup));
  }
  std::shared_ptr<NetHTTPRequest> runUrl(const std::string& url, std::function<void(NetHTTPRequest&)> setup = nullptr) {
    rec = std::make_shared<Recorder>();
    auto req = nettest::makeRequest(url, rec);
    if (setup) setup(*req);
    nettest::runToEnd(loop(), *req, *rec);
    EXPECT_EQ(rec->finished + rec->failed, 1) << url;
    EXPECT_FALSE(rec->offMain);
    return req;
  }
};

TEST_F(NetHTTPRequestTest, BodiesToMemoryAndFileWithGzip) {
  std::string text(100000, 'q');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = char('a' + i % 26);
  LoopbackResponse gz = LoopbackResponse::text(text);
  gz.gzip = true;
  LoopbackResponse chunked = LoopbackResponse::text(text);
  chunked.framing = LoopbackResponse::Framing::Chunked;
  server.route("/plain", LoopbackResponse::text(text));
  server.route("/gzip", gz);
  server.route("/chunked", chunked);
  vxtest::TempDir dir;
  for (const char* path : {"/plain", "/gzip", "/chunked"}) {
    auto mem = run(path);
    EXPECT_EQ(mem->responseString().value_or("<nil>"), text) << path;
    std::string dest = dir.file(std::string("out") + (path + 1));
    auto file = run(path, [&](NetHTTPRequest& r) { r.setDownloadDestinationPath(dest); });
    EXPECT_EQ(rec->code(), 0) << path;
    EXPECT_EQ(readFile(dest), text) << path;
    EXPECT_TRUE(file->rawResponseData().empty());
  }
  // Accept-Encoding is offered by default.
  EXPECT_EQ(server.requests()[0].header("Accept-Encoding"), "gzip");
}

// A gzip body is inflated into a file of a fresh name of its own: a file
// or a link already at a name beside the destination is left as it was
// (and so is the file a link points at). One planted at the very name the
// body is to be inflated into fails the request, as the file is made,
// never opened, and is left as it was too.
TEST_F(NetHTTPRequestTest, AGzipBodyInflatesIntoAFileOfItsOwn) {
  LoopbackResponse gz = LoopbackResponse::text(std::string(20000, 'z'));
  gz.gzip = true;
  server.route("/gzip", gz);
  vxtest::TempDir dir;
  const std::string dest = dir.file("out.bin"), target = dir.file("target");
  const struct {
    std::string planted;
    bool named;  // the request is told to inflate into the planted name
  } places[] = {{dest + ".inflating", false}, {dir.file("part"), true}};
  for (const auto& place : places) {
    for (const bool link : {false, true}) {
      SCOPED_TRACE(std::string(link ? "a link " : "a file ") + (place.named ? "at the name" : "beside"));
      std::filesystem::remove(dest);
      std::filesystem::remove(place.planted);
      std::ofstream(target) << "someone else's";
      if (link)
        std::filesystem::create_symlink(target, place.planted);
      else
        std::ofstream(place.planted) << "someone else's";
      run("/gzip", [&](NetHTTPRequest& r) {
        r.setDownloadDestinationPath(dest);
        if (place.named) r.setInflatingFilePath(place.planted);
      });
      EXPECT_EQ(rec->code(), place.named ? long(net::NetRequestErrorCode::FileManagement) : 0);
      EXPECT_TRUE(readFile(dest) == (place.named ? "<none>" : std::string(20000, 'z'))) << "the destination";
      EXPECT_EQ(std::filesystem::is_symlink(place.planted), link);
      EXPECT_EQ(readFile(place.planted), "someone else's");
      EXPECT_EQ(readFile(target), "someone else's");
    }
  }
}

TEST_F(NetHTTPRequestTest, FailedDownloadsLeaveTheDestinationAlone) {
  vxtest::TempDir dir;
  std::string dest = dir.file("keep.bin");
  std::ofstream(dest) << "previous";
  LoopbackResponse badGzip = LoopbackResponse::text("this is not gzip");
  badGzip.headers.emplace_back("Content-Encoding", "gzip");
  LoopbackResponse cut = LoopbackResponse::text(std::string(50000, 'c'));
  cut.closeAfterBodyBytes = 1000;
  server.route("/badgzip", badGzip);
  server.route("/cut", cut);
  server.route("/empty", LoopbackResponse::text(""));
  struct Case {
    const char* path;
    long code;
  } cases[] = {{"/badgzip", 8}, {"/cut", 1}, {"/empty", 0}};
  for (const auto& c : cases) {
    auto req = run(c.path, [&](NetHTTPRequest& r) { r.setDownloadDestinationPath(dest); });
    EXPECT_EQ(rec->code(), c.code) << c.path;
    EXPECT_EQ(readFile(dest), "previous") << c.path;
    EXPECT_TRUE(req->temporaryFileDownloadPath().empty()) << c.path;
  }
}

// The largest download is counted as the bytes arrive and again as a gzip
// body inflates. An endless body, a length announced above it (refused at
// the head: the caller hears no head) and a small gzip body that inflates
// past it into its file fail as too large, leaving the destination as it
// was and no temporary file; such a body in memory has no data. A body of
// just the limit passes.
TEST_F(NetHTTPRequestTest, TheLargestDownloadStopsABodyAsItArrives) {
  constexpr uint64_t kLimit = 100000;
  LoopbackResponse endless = LoopbackResponse::endlessBody();
  endless.closeAfterBodyBytes = 8 << 20;  // ends, so a request without a limit ends too
  LoopbackResponse inflating = LoopbackResponse::text(std::string(8 << 20, '\0'));
  inflating.gzip = true;
  server.route("/endless", endless);
  server.route("/announced", LoopbackResponse::text(std::string(kLimit + 1, 'a')));
  server.route("/inflating", inflating);
  server.route("/exact", LoopbackResponse::text(std::string(kLimit, 'e')));
  vxtest::TempDir dir;
  const std::string dest = dir.file("keep.bin");
  // A download that may resume keeps its partial file for the next try,
  // but not one stopped by the limit: nothing past it is worth resuming.
  struct Case {
    const char* path;
    bool toFile;
    long code;
    size_t heads;
    bool resumable = false;
  } cases[] = {{"/endless", false, 11, 1},  {"/endless", true, 11, 1},   {"/announced", false, 11, 0},
               {"/announced", true, 11, 0}, {"/inflating", false, 0, 1}, {"/inflating", true, 11, 1},
               {"/exact", false, 0, 1},     {"/exact", true, 0, 1},      {"/endless", true, 11, 1, true},
               {"/inflating", true, 11, 1, true}};
  for (const auto& c : cases) {
    {
      SCOPED_TRACE(testing::Message() << c.path << (c.toFile ? " to a file" : " in memory")
                                      << (c.resumable ? ", resumable" : ""));
      std::ofstream(dest) << "previous";
      auto req = run(c.path, [&](NetHTTPRequest& r) {
        r.setMaxDownloadSize(kLimit);
        if (c.toFile) r.setDownloadDestinationPath(dest);
        r.setAllowResumeForFileDownloads(c.resumable);
      });
      EXPECT_EQ(rec->code(), c.code);
      EXPECT_EQ(rec->heads.size(), c.heads);
      const bool exact = std::string(c.path) == "/exact";
      if (c.code != 0) {
        EXPECT_EQ(rec->error ? rec->error->localizedDescription() : "<no error>",
                  "The response is larger than the 100000 bytes allowed");
      }
      EXPECT_EQ(readFile(dest), c.toFile && exact ? std::string(kLimit, 'e') : "previous");
      if (!c.toFile) {
        EXPECT_EQ(req->responseData().has_value(), exact);
      }
      std::error_code ec;
      EXPECT_TRUE(std::filesystem::is_empty(plat::Paths::shared().temporary(), ec)) << "no temporary file left";
    }
  }
}

// A download that cannot write its file names the file and carries the
// system's error beneath, so a caller can tell a full disk from the rest.
TEST_F(NetHTTPRequestTest, AFailedWriteNamesItsFileAndCarriesTheSystemsError) {
  server.route("/body", LoopbackResponse::text(std::string(5000, 'b')));
  vxtest::TempDir dir;
  struct FullDisk {
    FullDisk() {
      plat::setFileWriteFunction([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
      });
    }
    ~FullDisk() { plat::setFileWriteFunction(nullptr); }
  } full;
  run("/body", [&](NetHTTPRequest& r) { r.setDownloadDestinationPath(dir.file("out.bin")); });
  ASSERT_TRUE(rec->error);
  EXPECT_EQ(rec->code(), 8);
  EXPECT_EQ(rec->error->localizedDescription().rfind(
                "Failed to write to file at path '" + plat::Paths::shared().temporary() + "/", 0),
            0u)
      << rec->error->localizedDescription();
  ASSERT_TRUE(rec->error->underlying());
  EXPECT_EQ(rec->error->underlying()->domain(), plat::kPOSIXErrorDomain);
  EXPECT_EQ(rec->error->underlying()->code(), ENOSPC);
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.bin")));
}

// A body of unknown length is taken as fast as the connection gives it, not
// in small slices, one per pass. Every slice read asks the request's clock
// for the time, so the clock counts the reads.
TEST_F(NetHTTPRequestTest, UnsizedBodiesAreReadInLargeSlices) {
  struct CountingClock : plat::Clock {
    mutable std::atomic<long> reads{0};
    double now() const override {
      ++reads;
      return plat::SystemClock::shared()->now();
    }
    double wallNow() const override { return plat::SystemClock::shared()->wallNow(); }
  };
  const std::string body(1 << 20, 'u');
  for (auto framing : {LoopbackResponse::Framing::Chunked, LoopbackResponse::Framing::Close}) {
    LoopbackResponse res = LoopbackResponse::text(body);
    res.framing = framing;
    server.route("/unsized", res);
    auto clock = std::make_shared<CountingClock>();
    auto req = run("/unsized", [&](NetHTTPRequest& r) { r.setClock(clock); });
    EXPECT_EQ(rec->code(), 0);
    EXPECT_EQ(req->rawResponseData().size(), body.size());
    // 2 KiB slices would take 512 reads.
    EXPECT_LT(clock->reads.load(), 200) << int(framing);
  }
}

TEST_F(NetHTTPRequestTest, LengthsAbove2GiBAreKept) {
  LoopbackResponse huge;
  huge.raw = "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\nabc";
  server.route("/huge", huge);
  run("/huge");
  ASSERT_EQ(rec->heads.size(), 1u);
  EXPECT_EQ(rec->heads[0].contentLength, 5000000000ull);
  EXPECT_EQ(rec->code(), 1);  // the body was cut short
}

TEST_F(NetHTTPRequestTest, CharsetChoosesTheEncoding) {
  struct Case {
    const char* contentType;
    unsigned encoding;
    std::string body, text;
  } cases[] = {
      {"text/plain; charset=UTF-8", net::kStringEncodingUTF8, "caf\xC3\xA9", "caf\xC3\xA9"},
      {"text/plain; charset=\"utf-8\"; x=y", net::kStringEncodingUTF8, "ok", "ok"},
      {"text/plain; charset=no-such-set", net::kStringEncodingISOLatin1, "caf\xE9", "caf\xC3\xA9"},
      {"text/plain", net::kStringEncodingISOLatin1, "\xE9", "\xC3\xA9"},
  };
  int i = 0;
  for (const auto& c : cases) {
    LoopbackResponse res = LoopbackResponse::text(c.body);
    res.headers = {{"Content-Type", c.contentType}};
    std::string path = "/cs" + std::to_string(i++);
    server.route(path, res);
    auto req = run(path);
    EXPECT_EQ(req->responseEncoding(), c.encoding) << c.contentType;
    EXPECT_EQ(req->responseString().value_or("<nil>"), c.text) << c.contentType;
  }
}

TEST_F(NetHTTPRequestTest, RedirectChains) {
  server.setFallback([](const vxtest::LoopbackRequest& r) {
    // /hop/N redirects N more times, then answers with the method and body seen.
    if (r.path().rfind("/hop/", 0) == 0) {
      int n = std::stoi(r.path().substr(5));
      if (n > 0) return LoopbackResponse::redirect(302, "/hop/" + std::to_string(n - 1));
    }
    return LoopbackResponse::text(r.method + " " + r.body + " " + r.header("Content-Length"));
  });
  server.route("/see-other", LoopbackResponse::redirect(303, "/end"));
  server.route("/not-modified", LoopbackResponse::redirect(304, "/end"));

  struct Case {
    const char* path;
    long code;
    int heads;
  } cases[] = {{"/hop/5", 0, 6}, {"/hop/6", 9, 6}, {"/not-modified", 0, 1}};
  for (const auto& c : cases) {
    auto req = run(c.path);
    EXPECT_EQ(rec->code(), c.code) << c.path;
    EXPECT_EQ(int(rec->heads.size()), c.heads) << c.path;
  }
  // The header callback saw each redirect response as it was.
  run("/hop/2");
  ASSERT_EQ(rec->heads.size(), 3u);
  EXPECT_EQ(rec->heads[0].statusCode, 302);
  EXPECT_EQ(rec->heads[0].headers.value("Location").value_or(""), "/hop/1");
  EXPECT_EQ(rec->heads[2].statusCode, 200);

  auto post = run("/see-other", [](NetHTTPRequest& r) { r.appendPostData("payload"); });
  EXPECT_EQ(post->responseString().value_or(""), "GET  ");
  EXPECT_EQ(post->requestMethod(), "GET");
  EXPECT_EQ(server.requests().back().method, "GET");
}

// A request given a loop of its own delivers there, never to the main loop.
TEST_F(NetHTTPRequestTest, ResultsGoToTheLoopTheRequestWasGiven) {
  server.route("/plain", LoopbackResponse::text("hello"));
  plat::RunLoop own(std::make_shared<plat::VirtualClock>());
  auto req = NetHTTPRequest::requestWithURL(server.url("/plain"), &own);
  req->setDelegate(rec);
  req->startAsynchronous();
  ASSERT_TRUE(own.runUntil([&] { return rec->done(); }, 20));
  EXPECT_EQ(rec->finished, 1);
  EXPECT_EQ(req->responseString().value_or(""), "hello");
  EXPECT_FALSE(loop().hasPendingTasks());
}

// A request that carried a credential or a body is not sent on to another
// origin, whatever the status: the redirect itself is the answer, and
// nothing reaches the other server. To its own origin it goes on whole.
TEST_F(NetHTTPRequestTest, ACredentialOrABodyIsNotRedirectedToAnotherOrigin) {
  vxtest::LoopbackHttpServer other([](const vxtest::LoopbackRequest&) { return LoopbackResponse::text("taken"); },
                                   nullptr, "127.0.0.2");
  server.route("/other", LoopbackResponse::text("done"));
  server.route("/same", LoopbackResponse::redirect(302, "/other"));
  run("/same", [](NetHTTPRequest& r) { r.addRequestHeader("Authorization", "Bearer secret"); });
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer secret");

  const std::function<void(NetHTTPRequest&)> carrying[] = {
      [](NetHTTPRequest& r) { r.appendPostData("photo"); },
      [](NetHTTPRequest& r) { r.addRequestHeader("Authorization", "Bearer secret"); },
  };
  for (const auto& carry : carrying) {
    for (int status : {301, 302, 303, 307, 308}) {
      server.route("/away", LoopbackResponse::redirect(status, other.url("/upload")));
      auto req = run("/away", carry);
      EXPECT_EQ(rec->finished, 1) << status;
      EXPECT_EQ(req->responseStatusCode(), status);
    }
  }
  EXPECT_EQ(other.requestCount(), 0u);
  // Without either the same redirect is followed.
  server.route("/away", LoopbackResponse::redirect(307, other.url("/upload")));
  auto get = run("/away");
  EXPECT_EQ(get->responseString().value_or(""), "taken");
  EXPECT_EQ(other.requestCount(), 1u);
}

TEST_F(NetHTTPRequestTest, TimeOutOnStallButNotOnSlowTrickle) {
  LoopbackResponse stall = LoopbackResponse::text("abc");
  stall.stallAfterHead = 3;
  LoopbackResponse trickle = LoopbackResponse::text(std::string(16, 't'));
  trickle.trickleBytes = 1;
  trickle.trickleInterval = 0.1;  // 1.5 s in all, far longer than the time-out
  server.route("/stall", stall);
  server.route("/trickle", trickle);
  struct Case {
    const char* path;
    long code;
  } cases[] = {{"/stall", 2}, {"/trickle", 0}};
  for (const auto& c : cases) {
    run(c.path, [](NetHTTPRequest& r) {
      r.setClock(plat::SystemClock::shared());
      r.setTimeOutSeconds(0.5);
    });
    EXPECT_EQ(rec->code(), c.code) << c.path;
  }
}

// The deadline bounds the whole exchange on the clock of the request's loop,
// however busy the server keeps the line: a byte every 50 ms never looks
// idle, and an answer held back never comes, but either request fails as
// timed out once the virtual clock reaches its deadline, not before, and
// leaves no partial file. Every request has the program's deadline unless
// told otherwise.
TEST_F(NetHTTPRequestTest, TheDeadlineEndsATricklingOrSilentExchange) {
  auto trickle = LoopbackResponse::endlessBody();
  trickle.trickleBytes = 1;
  trickle.trickleInterval = 0.05;
  LoopbackResponse held = LoopbackResponse::text("late");
  held.hold = true;
  server.route("/drip", trickle);
  server.route("/held", held);
  struct Case {
    const char* path;
    double deadline;  // 0: the default
  } cases[] = {{"/drip", 0}, {"/held", 40}};
  vxtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    rec = std::make_shared<Recorder>();
    auto req = nettest::makeRequest(server.url(c.path), rec);
    EXPECT_EQ(req->deadline(), plat::kUrlExchangeDeadline);
    if (c.deadline > 0) req->setDeadline(c.deadline);
    const double deadline = req->deadline();
    req->setTimeOutSeconds(0);
    const std::string dest = dir.file("partial.bin");
    req->setDownloadDestinationPath(dest);
    req->startAsynchronous();
    ASSERT_TRUE(loop().runUntil([&] { return req->totalBytesRead() >= 3 || server.heldNow() > 0; }, 10));
    loop().advance(deadline - 1);
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_FALSE(rec->done()) << "failed before its deadline";
    loop().advance(1);
    ASSERT_TRUE(loop().runUntil([&] { return rec->done(); }, 10));
    EXPECT_EQ(rec->code(), long(net::NetRequestErrorCode::RequestTimedOut));
    EXPECT_EQ(rec->error->localizedDescription(), "The request timed out");
    ASSERT_TRUE(loop().runUntil([&] { return req->isFinished(); }, 10));
    NetHTTPRequest::sharedRequestQueue().waitUntilAllOperationsAreFinished();
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(rec->failed + rec->finished, 1);
    EXPECT_EQ(readFile(dest), "<none>") << "the partial download is removed";
    server.releaseHeld();
  }
}

TEST_F(NetHTTPRequestTest, PostToAConnectionThatNeverOpensTimesOut) {
  // A listener that never accepts, its backlog already full: connecting hangs.
  uint16_t port = 0;
  int listener = plat::listenOnLoopback(0, 0, &port);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(f);
  }
  rec = std::make_shared<Recorder>();
  auto req = nettest::makeRequest("http://127.0.0.1:" + std::to_string(port) + "/", rec);
  req->setClock(plat::SystemClock::shared());
  req->setTimeOutSeconds(0.5);
  req->appendPostData(std::string(1 << 20, 'p'));
  nettest::runToEnd(loop(), *req, *rec);
  EXPECT_EQ(rec->code(), 2);
  for (int f : fillers) ::close(f);
  ::close(listener);
}

TEST_F(NetHTTPRequestTest, CookiesAreStoredAndSent) {
  plat::HttpCookieStorage::shared().removeAll();
  NetHTTPRequest::setSessionCookies({});
  LoopbackResponse set = LoopbackResponse::text("set");
  set.headers.emplace_back("Set-Cookie", "a=1; Path=/");
  set.headers.emplace_back("Set-Cookie", "b=2; Path=/");
  LoopbackResponse again = LoopbackResponse::text("again");
  again.headers.emplace_back("Set-Cookie", "a=3; Path=/");
  server.route("/set", set);
  server.route("/again", again);
  server.route("/echo", LoopbackResponse::text("echo"));
  auto first = run("/set");
  EXPECT_EQ(first->responseCookies().size(), 2u);
  run("/again");
  run("/echo");
  EXPECT_EQ(server.requests().back().header("Cookie"), "b=2; a=3");
  auto session = NetHTTPRequest::sessionCookies();
  ASSERT_EQ(session.size(), 2u);
  EXPECT_EQ(session.back().value, "3");
  run("/echo", [](NetHTTPRequest& r) { r.setUseCookiePersistance(false); });
  EXPECT_FALSE(server.requests().back().hasHeader("Cookie"));
}

// Each hop of a redirect carries the cookies the store holds for its own
// URL: a host-only cookie never follows the request to another host.
TEST_F(NetHTTPRequestTest, RedirectHopsCarryTheirOwnHostsCookies) {
  plat::HttpCookieStorage::shared().removeAll();
  NetHTTPRequest::setSessionCookies({});
  LoopbackResponse setHere = LoopbackResponse::text("set");
  setHere.headers.emplace_back("Set-Cookie", "here=1; Path=/");
  LoopbackResponse setThere = LoopbackResponse::text("set");
  setThere.headers.emplace_back("Set-Cookie", "there=2; Path=/");
  server.route("/set-here", setHere);
  server.route("/set-there", setThere);
  server.route("/to-other-host", LoopbackResponse::redirect(302, server.url("/end", "localhost")));
  server.route("/to-same-host", LoopbackResponse::redirect(302, "/end"));
  server.route("/end", LoopbackResponse::text("end"));
  runUrl(server.url("/set-here"));
  // The other host has no cookies yet: its hop carries none.
  runUrl(server.url("/to-other-host"));
  auto reqs = server.requests();
  EXPECT_EQ(reqs[reqs.size() - 2].header("Cookie"), "here=1");
  EXPECT_FALSE(reqs.back().hasHeader("Cookie"));
  runUrl(server.url("/set-there", "localhost"));
  struct Case {
    std::string url;
    const char* firstHop;
    const char* secondHop;
  } cases[] = {{server.url("/to-other-host"), "here=1", "there=2"},
               {server.url("/to-same-host"), "here=1", "here=1"},
               {server.url("/to-other-host", "localhost"), "there=2", "there=2"}};
  for (const auto& c : cases) {
    runUrl(c.url);
    EXPECT_EQ(rec->code(), 0) << c.url;
    auto reqs = server.requests();
    ASSERT_GE(reqs.size(), 2u);
    EXPECT_EQ(reqs[reqs.size() - 2].header("Cookie"), c.firstHop) << c.url;
    EXPECT_EQ(reqs.back().header("Cookie"), c.secondHop) << c.url;
  }
  plat::HttpCookieStorage::shared().removeAll();
  NetHTTPRequest::setSessionCookies({});
}

TEST_F(NetHTTPRequestTest, BodiesSwitchMethodAndLength) {
  server.setFallback([](const vxtest::LoopbackRequest& r) {
    return LoopbackResponse::text(r.method + "|" + r.header("Content-Length") + "|" + r.header("Content-Encoding") + "|" +
                                  std::to_string(r.body.size()));
  });
  struct Case {
    std::string body;
    bool compress, fromDisk;
    std::string expected;
  } cases[] = {
      {"x", false, false, "POST|1||1"},
      {"", false, false, "GET|||0"},
      {std::string(5000, 'z'), false, true, "POST|5000||5000"},
  };
  for (const auto& c : cases) {
    auto req = run("/b", [&](NetHTTPRequest& r) {
      r.setShouldStreamPostDataFromDisk(c.fromDisk);
      // The body may hold a photo: a file it is streamed from is the
      // user's alone, whatever the process's umask lets through.
      const mode_t umaskBefore = ::umask(022);
      r.appendPostData(c.body);
      ::umask(umaskBefore);
      size_t files = 0;
      for (const auto& e : std::filesystem::directory_iterator(plat::Paths::shared().temporary())) {
        ++files;
        EXPECT_EQ(e.status().permissions(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << e.path();
      }
      EXPECT_EQ(files, c.fromDisk ? 1u : 0u);
    });
    EXPECT_EQ(req->responseString().value_or(""), c.expected);
  }
  auto gz = run("/b", [](NetHTTPRequest& r) {
    r.setShouldCompressRequestBody(true);
    r.appendPostData(std::string(10000, 'g'));
  });
  auto compressed = NetHTTPRequest::compressData(std::vector<uint8_t>(10000, 'g'));
  EXPECT_EQ(gz->responseString().value_or(""), "POST|" + std::to_string(compressed->size()) + "|gzip|" +
                                                   std::to_string(compressed->size()));
}

TEST_F(NetHTTPRequestTest, ProgressWithAndWithoutLength) {
  struct Progress : net::NetProgressIndicator {
    std::vector<double> values;
    void setProgress(double p) override { values.push_back(p); }
  };
  LoopbackResponse unsized = LoopbackResponse::text(std::string(3000, 'u'));
  unsized.framing = LoopbackResponse::Framing::Close;
  server.route("/unsized", unsized);
  server.route("/sized", LoopbackResponse::text(std::string(300000, 's')));
  for (const char* path : {"/unsized", "/sized"}) {
    auto p = std::make_shared<Progress>();
    run(path, [&](NetHTTPRequest& r) { r.setDownloadProgressDelegate(p); });
    ASSERT_FALSE(p->values.empty());
    EXPECT_DOUBLE_EQ(p->values.back(), 1.0) << path;
    for (double v : p->values) EXPECT_TRUE(v == 0.0 || v == 1.0 || std::string(path) == "/sized") << path << " " << v;
  }
}

TEST_F(NetHTTPRequestTest, TlsVerificationAndItsError) {
  vxtest::TlsTestIdentity identity;
  LoopbackHttpServer secure(nullptr, &identity);
  secure.route("/", LoopbackResponse::text("secret"));
  auto rejected = nettest::makeRequest(secure.url("/", "localhost"), rec);
  nettest::runToEnd(loop(), *rejected, *rec);
  EXPECT_EQ(rec->code(), 1);
  EXPECT_EQ(rec->error->localizedDescription(),
            "A connection failure occurred: SSL problem (possibily a bad/expired/self-signed certificate)");
  ASSERT_TRUE(rec->error->underlying());
  EXPECT_EQ(rec->error->underlying()->code(), plat::kTlsCertificateNotTrusted);

  rec = std::make_shared<Recorder>();
  auto off = nettest::makeRequest(secure.url("/"), rec);
  off->setValidatesSecureCertificate(false);
  nettest::runToEnd(loop(), *off, *rec);
  EXPECT_EQ(off->responseString().value_or(""), "secret");

  rec = std::make_shared<Recorder>();
  auto wrongHost = nettest::makeRequest(secure.url("/", "127.0.0.1"), rec);
  wrongHost->setTrustedCertificatesFile(identity.certificateFile());
  nettest::runToEnd(loop(), *wrongHost, *rec);
  EXPECT_EQ(rec->code(), 1);
}

TEST_F(NetHTTPRequestTest, CancelAndMissingUrl) {
  rec = std::make_shared<Recorder>();
  auto noUrl = nettest::makeRequest("not a url", rec);
  nettest::runToEnd(loop(), *noUrl, *rec);
  EXPECT_EQ(rec->code(), 5);

  LoopbackResponse held = LoopbackResponse::text("late");
  held.hold = true;
  server.route("/held", held);
  // A cancelled request reports once, at once, with code 4.
  rec = std::make_shared<Recorder>();
  auto a = nettest::makeRequest(server.url("/held"), rec);
  a->startAsynchronous();
  ASSERT_TRUE(server.waitForHeld(1, 10));
  a->cancel();
  EXPECT_EQ(rec->code(), 4);
  a->cancel();
  EXPECT_EQ(rec->failed, 1);

  // With the delegate cleared first, nothing is delivered.
  auto quiet = std::make_shared<Recorder>();
  auto b = nettest::makeRequest(server.url("/held"), quiet);
  b->startAsynchronous();
  ASSERT_TRUE(server.waitForHeld(2, 10));
  b->setDelegate({});
  b->cancel();
  server.releaseHeld();
  loop().runUntil([&] { return a->isFinished() && b->isFinished(); }, 5);
  NetHTTPRequest::sharedRequestQueue().waitUntilAllOperationsAreFinished();
  loop().runUntil([] { return false; }, 0.1);
  EXPECT_FALSE(quiet->done());
  EXPECT_EQ(rec->failed, 1);
  EXPECT_EQ(rec->finished, 0);
}

TEST_F(NetHTTPRequestTest, UserAgentFromTheBundleUnlessTheCallerSetsOne) {
  server.route("/ua", LoopbackResponse::text("ua"));
  run("/ua");
  EXPECT_EQ(server.requests().back().header("User-Agent").rfind("Vexlo 1.0 rv:1 (", 0), 0u);
  run("/ua", [](NetHTTPRequest& r) { r.addRequestHeader("User-Agent", "mine/2"); });
  EXPECT_EQ(server.requests().back().header("User-Agent"), "mine/2");
}

// Delegates are held weakly up to the moment of the call on the main loop:
// one released while the request runs, or after its worker has finished but
// before the main loop delivers, hears nothing.
TEST_F(NetHTTPRequestTest, ReleasedDelegatesAreNotCalled) {
  struct Delegate : net::NetHTTPRequestDelegate {
    explicit Delegate(int& calls) : calls(calls) {}
    void requestFinished(NetHTTPRequest&) override { ++calls; }
    void requestFailed(NetHTTPRequest&) override { ++calls; }
    int& calls;
  };
  struct Progress : net::NetProgressIndicator {
    explicit Progress(int& calls) : calls(calls) {}
    void setProgress(double) override { ++calls; }
    int& calls;
  };
  server.route("/x", LoopbackResponse::text("x"));
  for (bool afterTheWorker : {false, true}) {
    int delegateCalls = 0, progressCalls = 0;
    auto delegate = std::make_shared<Delegate>(delegateCalls);
    auto progress = std::make_shared<Progress>(progressCalls);
    auto req = NetHTTPRequest::requestWithURL(server.url("/x"));
    req->setDelegate(delegate);
    req->setDownloadProgressDelegate(progress);
    req->setUploadProgressDelegate(progress);
    req->startAsynchronous();
    if (afterTheWorker) {
      // Not running the main loop: everything the worker sends waits there.
      for (int i = 0; i < 1000 && !static_cast<plat::Operation&>(*req).isFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(static_cast<plat::Operation&>(*req).isFinished());
    }
    delegate.reset();
    progress.reset();
    ASSERT_TRUE(loop().runUntil([&] { return static_cast<plat::Operation&>(*req).isFinished(); }, 10));
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(delegateCalls, 0) << afterTheWorker;
    EXPECT_EQ(progressCalls, 0) << afterTheWorker;
    EXPECT_EQ(req->responseString().value_or(""), "x") << afterTheWorker;
  }
}

TEST_F(NetHTTPRequestTest, SharedQueueRunsExactlyFourAtATime) {
  LoopbackResponse held = LoopbackResponse::text("ok");
  held.hold = true;
  server.route("/held", held);
  std::vector<std::shared_ptr<Recorder>> recs;
  std::vector<std::shared_ptr<NetHTTPRequest>> reqs;
  for (int i = 0; i < 10; ++i) {
    recs.push_back(std::make_shared<Recorder>());
    reqs.push_back(nettest::makeRequest(server.url("/held"), recs.back()));
    reqs.back()->startAsynchronous();
  }
  ASSERT_TRUE(server.waitForHeld(4, 10));
  EXPECT_FALSE(server.waitForHeld(5, 0.5));
  EXPECT_EQ(server.maxHeld(), 4);
  // Release wave after wave; never more than four are held at once.
  ASSERT_TRUE(loop().runUntil(
      [&] {
        server.releaseHeld();
        return std::all_of(recs.begin(), recs.end(), [](auto& r) { return r->done(); });
      },
      20));
  EXPECT_EQ(server.maxHeld(), 4);
  loop().runUntil([] { return false; }, 0.05);
  for (auto& r : recs) {
    EXPECT_EQ(r->finished, 1);
    EXPECT_EQ(r->failed, 0);
  }
}

// A headless script's settle waits while any request is pending: running,
// and also queued behind four others, before any worker has taken it. A
// request cancelled in the queue stops counting at once.
TEST_F(NetHTTPRequestTest, QueuedAndRunningRequestsCountAsPendingWork) {
  LoopbackResponse held = LoopbackResponse::text("ok");
  held.hold = true;
  server.route("/held", held);
  const int before = plat::PendingWork::shared().count();
  std::vector<std::shared_ptr<Recorder>> recs;
  std::vector<std::shared_ptr<NetHTTPRequest>> reqs;
  for (int i = 0; i < 6; ++i) {
    recs.push_back(std::make_shared<Recorder>());
    reqs.push_back(nettest::makeRequest(server.url("/held"), recs.back()));
    reqs.back()->startAsynchronous();
  }
  ASSERT_TRUE(server.waitForHeld(4, 10));
  EXPECT_EQ(plat::PendingWork::shared().count(), before + 6);
  reqs.back()->cancel();  // one of the two still queued
  EXPECT_EQ(plat::PendingWork::shared().count(), before + 5);
  ASSERT_TRUE(loop().runUntil(
      [&] {
        server.releaseHeld();
        return std::all_of(recs.begin(), recs.end(), [](auto& r) { return r->done(); });
      },
      20));
  NetHTTPRequest::sharedRequestQueue().waitUntilAllOperationsAreFinished();
  EXPECT_EQ(plat::PendingWork::shared().count(), before);
}

}  // namespace
