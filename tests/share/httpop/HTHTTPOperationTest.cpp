// HTTP operations against a loopback server started by each test: steps and
// bodies, redirects, cancellation, TLS trust, where the response goes, and
// starting from the main thread.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/NetworkActivity.h"
#include "platform/net/UrlConnection.h"
#include "share/httpop/HTHTTPDataBody.h"
#include "share/httpop/HTHTTPMultipartBody.h"
#include "share/httpop/HTHTTPOperation.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/TlsTestIdentity.h"
#include "OperationHarness.h"

namespace {

using httpop::HTHTTPOperation;
using httpoptest::StepRecorder;
using vxtest::LoopbackHttpServer;
using vxtest::LoopbackResponse;

// Returns a copy of r with every existing Content-Type header set to type; a response without that
// header gets none added.
LoopbackResponse withType(LoopbackResponse r, const std::string& type) {
  for (auto& [name, value] : r.headers)
    if (name == "Content-Type") value = type;
  return r;
}

class HTHTTPOperationTest : public vxtest::VexloTest {
 protected:
  LoopbackHttpServer server;
  plat::OperationQueue queue;
  // Shared by every operation made through operation(). Tests replace it before each new case, so
  // heard() reports only that case's steps.
  std::shared_ptr<StepRecorder> recorder = std::make_shared<StepRecorder>();

  // Builds an operation with the recorder as its delegate; a rejected URL fails the test with the
  // URL in the message.
  std::shared_ptr<HTHTTPOperation> operation(const std::string& url) {
    auto op = HTHTTPOperation::withURLString(url);
    EXPECT_TRUE(op) << url;
    op->setDelegate(recorder);
    return op;
  }
  // Runs op on queue while turning the test's main loop and reports whether the operation reached
  // an end. Callers cancel when it returns false, so the queue does not hang.
  bool run(const std::shared_ptr<HTHTTPOperation>& op) { return httpoptest::runToEnd(loop(), queue, op, recorder.get()); }
};

TEST_F(HTHTTPOperationTest, LoadsABodyAndReportsEachStepInOrder) {
  LoopbackResponse json = withType(LoopbackResponse::text("{\"meta\":{\"status\":200}}"), "application/json");
  server.route("/info?x=1", json);
  auto op = operation(server.url("/info?x=1"));
  std::atomic<bool> blockRan{false};
  // The block may run later on the loop, after the delegate's steps, hence the separate wait
  // below.
  op->setDidFinishLoadingBlock([&](HTHTTPOperation& done) { blockRan = done.isFinished(); });
  ASSERT_TRUE(run(op));
  ASSERT_TRUE(loop().runUntil([&] { return blockRan.load(); }, 10));

  auto steps = recorder->steps();
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps.front(), "willStart");
  EXPECT_EQ(steps.back(), "finished");
  // Gives the index of a step, or steps.size() when the step is absent, so a missing "data" makes
  // the comparison fail.
  auto at = [&](const char* s) { return std::find(steps.begin(), steps.end(), s) - steps.begin(); };
  EXPECT_LT(at("response"), at("data"));
  EXPECT_EQ(op->responseStatusCode(), 200);
  EXPECT_EQ(op->responseStatusString(), "no error");
  EXPECT_EQ(op->responseMIMEType(), "application/json");
  EXPECT_EQ(op->responseData().value_or(""), "{\"meta\":{\"status\":200}}");
  auto parsed = op->responseJSON();
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->asDictionary().at("meta").asDictionary().at("status").asInt(), 200);
  EXPECT_FLOAT_EQ(op->downloadProgress(), 1.0f);
  EXPECT_TRUE(op->startDate() && op->finishDate());
  EXPECT_EQ(server.requests().at(0).target, "/info?x=1");
}

TEST_F(HTHTTPOperationTest, QueryParametersAreEncodedIntoTheAddress) {
  // Keys come out sorted, so "a" precedes "b" though it is given second, and the space is encoded
  // as %20.
  plat::Dictionary parameters{{"b", "x y"}, {"a", 1}};
  auto op = HTHTTPOperation::withURLString(server.url("/q"), &parameters);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->requestURL().absoluteString(), server.url("/q") + "?a=1&b=x%20y");
  // Strings that do not parse, and schemes other than HTTP, give no operation.
  EXPECT_FALSE(HTHTTPOperation::withURLString("not a url"));
  EXPECT_FALSE(HTHTTPOperation::withURLString("ftp://127.0.0.1/file"));
}

TEST_F(HTHTTPOperationTest, ABodyShapesMethodAndHeadersUnlessTheCallerDid) {
  server.route("/post", LoopbackResponse::text("ok"));
  struct Case {
    const char* what;
    std::string method, presetType, presetAgent, body;
    std::string sentMethod, sentType, sentAgent;
    bool contentLengthSet;
  } cases[] = {
      {"get becomes POST", "get", "", "", "abc", "POST", "text/x-test", "HTHTTP", true},
      {"PUT stays", "PUT", "", "", "abc", "PUT", "text/x-test", "HTHTTP", true},
      {"caller's headers stay", "POST", "application/x-mine", "Vexlo/1", "abc", "POST", "application/x-mine", "Vexlo/1",
       true},
      {"an empty body sets no length", "POST", "", "", "", "POST", "text/x-test", "HTHTTP", false},
  };
  // Each case gives the method and headers set beforehand, the body, and what the server should
  // receive.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto op = operation(server.url("/post"));
    op->setRequestMethod(c.method);
    // An empty preset means the caller sets nothing, so the body's own type and the default agent
    // apply.
    if (!c.presetType.empty()) op->setValue(c.presetType, "Content-Type");
    if (!c.presetAgent.empty()) op->setValue(c.presetAgent, "User-Agent");
    // The body declares text/x-test, which is used only when the caller set no Content-Type.
    op->setRequestBody(httpop::HTHTTPDataBody::withData(c.body, "text/x-test"));
    // Counting before and after proves one request per case, so requests().back() is this case's
    // request.
    size_t before = server.requestCount();
    ASSERT_TRUE(run(op));
    ASSERT_EQ(server.requestCount(), before + 1);
    auto sent = server.requests().back();
    EXPECT_EQ(sent.method, c.sentMethod);
    EXPECT_EQ(sent.header("Content-Type"), c.sentType);
    EXPECT_EQ(sent.header("User-Agent"), c.sentAgent);
    EXPECT_EQ(sent.body, c.body);
    // Content-Length is read from the operation's own headers; the empty-body case sets none,
    // though its method stays POST.
    EXPECT_EQ(op->requestHeaders().contains("Content-Length"), c.contentLengthSet);
  }
  // No body: the body type is not made up.
  auto plain = operation(server.url("/post"));
  ASSERT_TRUE(run(plain));
  EXPECT_EQ(server.requests().back().method, "GET");
  EXPECT_FALSE(server.requests().back().hasHeader("Content-Type"));
}

// Answers the redirect question with the request it was given.
class FollowingDelegate : public StepRecorder {
 public:
  // Hands back the proposed request unchanged, which for a redirect means following it.
  std::optional<httpop::HTRequestAnswer> httpOperationWillSendRequest(httpop::HTHTTPOperation&,
                                                                      const plat::UrlRequest& request,
                                                                      const plat::UrlResponse*) override {
    return httpop::HTRequestAnswer{request};
  }
};

TEST_F(HTHTTPOperationTest, RedirectsAreFollowedOrRefusedByTheLastOneAsked) {
  server.route("/old", LoopbackResponse::redirect(302, "/new"));
  server.route("/new", LoopbackResponse::text("moved here"));

  // With no delegate answer and no block, the default follows the 302 to /new.
  auto followed = operation(server.url("/old"));
  ASSERT_TRUE(run(followed));
  EXPECT_EQ(followed->responseStatusCode(), 200);
  EXPECT_EQ(followed->responseString().value_or(""), "moved here");
  EXPECT_EQ(followed->responseURL()->path(), "/new");

  // The delegate would follow; the block, asked last, refuses: the redirect
  // response itself is the answer.
  auto refused = HTHTTPOperation::withURLString(server.url("/old"));
  auto follower = std::make_shared<FollowingDelegate>();
  refused->setDelegate(follower);
  std::vector<bool> sawRedirectResponse;
  // Asked after the delegate, so this block's answer wins.
  refused->setWillSendRequestRedirectBlock(
      [&](HTHTTPOperation&, const plat::UrlRequest& request, const plat::UrlResponse* redirect)
          -> std::optional<plat::UrlRequest> {
        sawRedirectResponse.push_back(redirect != nullptr);
        // nullopt refuses a redirect; for the first request, where redirect is null, the request
        // is sent as given.
        if (redirect) return std::nullopt;
        return request;
      });
  size_t before = server.requestCount();
  ASSERT_TRUE(httpoptest::runToEnd(loop(), queue, refused, follower.get()));
  EXPECT_EQ(refused->responseStatusCode(), 302);
  // Only one request reaches the server: /old is fetched and /new never is.
  EXPECT_EQ(server.requestCount(), before + 1);
  // Asked twice: once for the first request with no response, then again for the redirect.
  EXPECT_EQ(sawRedirectResponse, (std::vector<bool>{false, true}));

  // Refusing the first request cancels the operation: nothing is sent.
  recorder = std::make_shared<StepRecorder>();
  auto never = operation(server.url("/new"));
  // Returns nullopt even for the initial request.
  never->setWillSendRequestRedirectBlock(
      [](HTHTTPOperation&, const plat::UrlRequest&, const plat::UrlResponse*) -> std::optional<plat::UrlRequest> {
        return std::nullopt;
      });
  before = server.requestCount();
  ASSERT_TRUE(run(never));
  EXPECT_TRUE(never->isCancelled());
  EXPECT_EQ(server.requestCount(), before);
  // The cancelled operation reports no finish.
  EXPECT_FALSE(recorder->heard("finished"));
}

TEST_F(HTHTTPOperationTest, StartedOnTheMainThreadWithMainLoopBlocksItNeverWaitsForItself) {
  server.route("/old", LoopbackResponse::redirect(302, "/new"));
  server.route("/new", LoopbackResponse::text("moved here"));
  // Runs the operation's blocks on the main loop, with a redirect block that follows each time and
  // records whether it ran on the main loop's thread.
  auto redirectOnMain = [&](const std::shared_ptr<HTHTTPOperation>& op, std::vector<bool>& onMain) {
    op->setPerformsBlocksOnMainQueue(true);
    op->setWillSendRequestRedirectBlock(
        [&onMain, this](HTHTTPOperation&, const plat::UrlRequest& request,
                        const plat::UrlResponse*) -> std::optional<plat::UrlRequest> {
          onMain.push_back(loop().isCurrentThread());
          return request;
        });
  };

  // Started right here, on the thread that turns the main loop.
  std::vector<bool> firstOnMain;
  auto direct = operation(server.url("/old"));
  redirectOnMain(direct, firstOnMain);
  // start() is called directly on the main thread, outside any queue; the loop turned below
  // delivers the blocks.
  direct->start();
  ASSERT_TRUE(loop().runUntil([&] { return recorder->heard("finished") || recorder->heard("failed"); }, 20));
  EXPECT_EQ(direct->responseString().value_or(""), "moved here");
  // Two calls, for the initial request and for the redirect, both on the main thread.
  EXPECT_EQ(firstOnMain, (std::vector<bool>{true, true}));

  // Waited for from the main thread: the loop keeps turning meanwhile.
  std::vector<bool> waitedOnMain;
  auto waited = HTHTTPOperation::withURLString(server.url("/old"));
  redirectOnMain(waited, waitedOnMain);
  // Returns only after the redirect block has run twice on this same thread, so the wait cannot
  // stall the blocks it is waiting for.
  waited->startAndWaitUntilFinished();
  EXPECT_EQ(waited->responseString().value_or(""), "moved here");
  EXPECT_EQ(waitedOnMain, (std::vector<bool>{true, true}));
}

TEST_F(HTHTTPOperationTest, CancelledFromAnotherThreadItReportsNothingMore) {
  LoopbackResponse held = LoopbackResponse::text("late");
  // hold keeps the reply back until releaseHeld, so the request is surely in flight when it is
  // cancelled.
  held.hold = true;
  server.route("/held", held);
  auto op = operation(server.url("/held"));
  std::atomic<bool> blockRan{false};
  op->setDidFinishLoadingBlock([&](HTHTTPOperation&) { blockRan = true; });
  op->setDidFailBlock([&](HTHTTPOperation&) { blockRan = true; });
  queue.addOperation(op);
  // Waits up to 10 seconds for the one held request to arrive.
  ASSERT_TRUE(server.waitForHeld(1, 10));
  // The cancelling thread is joined, so the state checks below see its effect.
  std::thread([&] { op->cancel(); }).join();
  // Cancelling finishes the operation at once, before the server has answered.
  EXPECT_TRUE(op->isFinished());
  EXPECT_TRUE(op->isCancelled());
  // The late reply now reaches an operation that is already cancelled.
  server.releaseHeld();
  queue.waitUntilAllOperationsAreFinished();
  // Turns the loop for 0.3 seconds, so any stray main-loop callbacks would have run by now.
  loop().runUntil([] { return false; }, 0.3);
  EXPECT_FALSE(recorder->heard("finished"));
  EXPECT_FALSE(recorder->heard("failed"));
  EXPECT_FALSE(blockRan.load());
}

TEST_F(HTHTTPOperationTest, ServerCertificatesAreVerifiedUnlessTheCallerTrustsTheHost) {
  vxtest::TlsTestIdentity identity;
  // Serves TLS with the test identity, which default verification rejects, as the first case
  // shows.
  LoopbackHttpServer secure(nullptr, &identity);
  secure.route("/", LoopbackResponse::text("secret"));
  struct Case {
    const char* what;
    std::function<void(HTHTTPOperation&)> setup;
    bool loads;
  } cases[] = {
      {"verified by default", [](HTHTTPOperation&) {}, false},
      {"the test's certificate as the trust anchor", [&](HTHTTPOperation& op) { op.setTrustedCertificatesFile(identity.certificateFile()); }, true},
      {"another host listed", [](HTHTTPOperation& op) { op.setTrustedHosts({"example.org"}); }, false},
      {"this host listed", [](HTHTTPOperation& op) { op.setTrustedHosts({"localhost"}); }, true},
      {"every host trusted", [](HTHTTPOperation& op) { op.setTrustAllHosts(true); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder = std::make_shared<StepRecorder>();
    // Asks by the name localhost, so the trusted-host cases match on that name.
    auto op = operation(secure.url("/", "localhost"));
    c.setup(*op);
    ASSERT_TRUE(run(op));
    if (c.loads) {
      EXPECT_EQ(op->responseString().value_or(""), "secret");
      EXPECT_FALSE(op->error());
    } else {
      ASSERT_TRUE(op->error());
      // Each refused case fails with the untrusted-certificate code, not with a generic network
      // error.
      EXPECT_EQ(op->error()->code(), plat::UrlErrorServerCertificateUntrusted);
      EXPECT_TRUE(recorder->heard("failed"));
    }
  }
}

TEST_F(HTHTTPOperationTest, TheResponseGoesToAFileAndAFailedWriteFailsTheOperation) {
  vxtest::TempDir dir;
  std::string big(200000, 'b');
  server.route("/big", LoopbackResponse::text(big));

  auto toFile = operation(server.url("/big"));
  toFile->setResponseDataFilePath(dir.file("out.bin"));
  ASSERT_TRUE(run(toFile));
  // Writing the response to a file still lets responseData return the whole body.
  EXPECT_EQ(toFile->responseData().value_or("").size(), big.size());
  std::ifstream in(dir.file("out.bin"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), big);
  toFile->setResponseDataFilePath(dir.file("ignored.bin"));  // too late: finished
  EXPECT_EQ(toFile->responseDataFilePath(), dir.file("out.bin"));

  // A device that takes no bytes: the chunk is not dropped quietly.
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"every write fails", "/dev/full"},
      {"the file cannot be made", dir.file("no/such/folder/out.bin")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder = std::make_shared<StepRecorder>();
    auto op = operation(server.url("/big"));
    // /dev/full opens but refuses every write, and the missing folders make the other file
    // impossible to create. In both cases the operation fails in the HTHTTP domain.
    op->setResponseDataFilePath(c.path);
    ASSERT_TRUE(run(op));
    ASSERT_TRUE(op->error());
    EXPECT_EQ(op->error()->domain(), httpop::kHTHTTPErrorDomain);
    EXPECT_TRUE(recorder->heard("failed"));
    EXPECT_FALSE(recorder->heard("finished"));
  }
}

// A reply that never ends fails the operation once it passes the limit of a
// body kept in memory, and what the operation holds stays within it.
TEST_F(HTHTTPOperationTest, AnEndlessReplyFailsAtTheMemoryLimit) {
  // Ends well past the limit, so an operation without one finishes and the
  // test says so instead of waiting.
  auto endless = LoopbackResponse::endlessBody();
  // Four times the default reply limit.
  endless.closeAfterBodyBytes = 4 * plat::UrlConnection::kDefaultReplyLimit;
  server.route("/endless", endless);
  auto op = operation(server.url("/endless"));
  // The result is kept so that a runaway operation is cancelled before the assertion ends the
  // test.
  const bool ended = run(op);
  if (!ended) op->cancel();  // so that the queue does not wait for ever
  ASSERT_TRUE(ended);
  // On failure, the message gives how many bytes the operation kept.
  ASSERT_TRUE(op->error()) << "the operation kept " << op->bytesDownloaded() << " bytes";
  EXPECT_EQ(op->error()->domain(), httpop::kHTHTTPErrorDomain);
  // The outer HTHTTP error wraps the connection's length error as its underlying cause.
  EXPECT_EQ(op->error()->code(), httpop::HTHTTPErrorResponseNotStored);
  ASSERT_TRUE(op->error()->underlying());
  EXPECT_EQ(op->error()->underlying()->code(), plat::UrlErrorDataLengthExceedsMaximum);
  // At most the limit is kept, and the partial body is dropped from responseData.
  EXPECT_LE(uint64_t(op->bytesDownloaded()), plat::UrlConnection::kDefaultReplyLimit);
  EXPECT_TRUE(op->responseData().value_or("").empty());
  EXPECT_TRUE(recorder->heard("failed"));
  EXPECT_FALSE(recorder->heard("finished"));
}

// A reply trickled a byte at a time fails at the request's deadline. The
// network thread's loop runs on the system clock, so the test shortens the
// deadline instead of moving a virtual one.
TEST_F(HTHTTPOperationTest, ATricklingReplyFailsAtTheRequestsDeadline) {
  auto drip = LoopbackResponse::endlessBody("application/json");
  // One byte every 0.05 seconds is 20 bytes a second with no end, so only the deadline stops it,
  // after about 10 bytes at 0.5 seconds.
  drip.trickleBytes = 1;
  drip.trickleInterval = 0.05;
  server.route("/drip", drip);
  auto op = operation(server.url("/drip"));
  // A new request starts with the library's exchange deadline; editRequest changes it before the
  // operation starts.
  EXPECT_EQ(op->request().deadline, plat::kUrlExchangeDeadline);
  op->editRequest([](plat::UrlRequest& r) { r.deadline = 0.5; });
  const bool ended = run(op);
  if (!ended) op->cancel();  // so that the queue does not wait for ever
  ASSERT_TRUE(ended);
  ASSERT_TRUE(op->error());
  EXPECT_EQ(op->error()->domain(), plat::kUrlErrorDomain);
  // The timeout comes from the URL layer's own domain, unlike the HTHTTP errors above.
  EXPECT_EQ(op->error()->code(), plat::UrlErrorTimedOut);
  EXPECT_TRUE(recorder->heard("failed"));
  EXPECT_FALSE(recorder->heard("finished"));
}

TEST_F(HTHTTPOperationTest, ResponseTextFollowsItsDeclaredCharacterSet) {
  struct Case {
    const char* what;
    std::string contentType, body;
    std::optional<std::string> text;
  } cases[] = {
      {"ISO-8859-1", "text/plain; charset=ISO-8859-1", "caf\xE9", std::string("caf\xC3\xA9")},
      {"unknown set reads as UTF-8", "text/plain; charset=x-klingon", "caf\xC3\xA9", std::string("caf\xC3\xA9")},
      {"none declared", "text/plain", "plain", std::string("plain")},
      {"empty body", "text/plain", "", std::nullopt},
  };
  // The ISO-8859-1 body is converted to UTF-8, so its one byte above 127 becomes two bytes. An
  // unknown charset is read as UTF-8, and an empty body gives no string at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackResponse r = withType(LoopbackResponse::text(c.body), c.contentType);
    // Routing /text again replaces the previous case's response.
    server.route("/text", r);
    recorder = std::make_shared<StepRecorder>();
    auto op = operation(server.url("/text"));
    ASSERT_TRUE(run(op));
    EXPECT_EQ(op->responseString(), c.text);
  }
  // Captures log output from this point on.
  plat::LogCapture log;
  server.route("/notjson", LoopbackResponse::text("<html>"));
  recorder = std::make_shared<StepRecorder>();
  auto op = operation(server.url("/notjson"));
  ASSERT_TRUE(run(op));
  // The HTML body does not parse, so there is no JSON, and the failure is logged with its source
  // file name.
  EXPECT_FALSE(op->responseJSON());
  EXPECT_TRUE(log.contains("HTHTTPOperationConvenience.cpp ("));
}

TEST_F(HTHTTPOperationTest, CredentialsAnswerAChallengeOnceAndARefusedOneIsNotResent) {
  // The fallback answers every path. Only the one Authorization value sent with the good
  // credentials gets the text; any other request gets a Basic challenge for the "vexlo" realm.
  server.setFallback([](const vxtest::LoopbackRequest& r) {
    if (r.header("Authorization") == "Basic dXNlcjpwdw==") return LoopbackResponse::text("welcome");
    return LoopbackResponse::basicChallenge("vexlo");
  });
  auto good = operation(server.url("/private"));
  good->setUsername("user");
  good->setPassword("pw");
  // Credential storage is off, so only the username and password set here answer the challenge.
  good->setUseCredentialStorage(false);
  ASSERT_TRUE(run(good));
  EXPECT_EQ(good->responseString().value_or(""), "welcome");

  recorder = std::make_shared<StepRecorder>();
  auto wrong = operation(server.url("/private"));
  wrong->setUsername("user");
  wrong->setPassword("wrong");
  wrong->setUseCredentialStorage(false);
  size_t before = server.requestCount();
  ASSERT_TRUE(run(wrong));
  EXPECT_EQ(wrong->responseStatusCode(), 401);
  // Two requests: the first without credentials, then one retry with them. After the second 401
  // the operation stops and returns that response.
  EXPECT_EQ(server.requestCount(), before + 2);
}

TEST_F(HTHTTPOperationTest, AMultipartBodyReachesTheServerWholeOrFailsTheOperation) {
  vxtest::TempDir dir;
  std::string photo(150000, '\0');
  // Multiplying by 7, which is odd and so coprime to 256, makes every byte value appear, including
  // zero, CR and LF, so the upload must pass through binary-clean.
  for (size_t i = 0; i < photo.size(); ++i) photo[i] = char((i * 7 + 3) % 256);
  std::ofstream(dir.file("photo.jpg"), std::ios::binary) << photo;
  server.route("/upload", LoopbackResponse::text("stored"));

  auto body = std::make_shared<httpop::HTHTTPMultipartBody>();
  // The string is the part's value and "caption" its field name, as the expected body below shows.
  ASSERT_TRUE(body->addString("a photo", "caption"));
  ASSERT_TRUE(body->addFile(dir.file("photo.jpg"), "data", "image/jpeg", "photo.jpg"));
  auto op = operation(server.url("/upload"));
  op->setRequestBody(body);
  ASSERT_TRUE(run(op));
  EXPECT_EQ(op->responseString().value_or(""), "stored");
  EXPECT_FLOAT_EQ(op->uploadProgress(), 1.0f);
  auto received = server.requests().back();
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.header("Content-Type"), body->httpContentType());
  EXPECT_EQ(received.header("Content-Length"), std::to_string(body->httpContentLength()));
  // The body reports writing exactly its declared length.
  EXPECT_EQ(body->bytesWritten(), body->httpContentLength());
  // Each part opens with -- and the boundary. String parts are typed as UTF-8 text, the file part
  // carries its filename and type, and a final boundary followed by -- closes the body.
  const std::string expected = "--" + body->boundaryToken() +
                               "\r\nContent-Disposition: form-data; name=\"caption\"\r\n"
                               "Content-Type: text/plain; charset=utf-8\r\n\r\na photo\r\n--" +
                               body->boundaryToken() +
                               "\r\nContent-Disposition: form-data; name=\"data\"; filename=\"photo.jpg\"\r\n"
                               "Content-Type: image/jpeg\r\n\r\n" + photo + "\r\n--" + body->boundaryToken() + "--\r\n";
  EXPECT_EQ(received.body, expected);

  // The file is gone by the time the operation sends it.
  recorder = std::make_shared<StepRecorder>();
  auto vanished = std::make_shared<httpop::HTHTTPMultipartBody>();
  // addFile accepts a path that was never created; the error shows only when the operation reads
  // the file.
  ASSERT_TRUE(vanished->addFile(dir.file("soon-gone.jpg"), "data", "image/jpeg", "photo.jpg"));
  auto failing = operation(server.url("/upload"));
  failing->setRequestBody(vanished);
  ASSERT_TRUE(run(failing));
  EXPECT_TRUE(failing->error());
  EXPECT_TRUE(recorder->heard("failed"));
  EXPECT_FALSE(recorder->heard("finished"));
}

TEST_F(HTHTTPOperationTest, TheActivityIndicatorOutlivesTheLastOperationBrieflyWithoutHoldingTheCount) {
  LoopbackResponse held = LoopbackResponse::text("done");
  held.hold = true;
  server.route("/held", held);
  auto op = operation(server.url("/held"));
  queue.addOperation(op);
  ASSERT_TRUE(server.waitForHeld(1, 10));
  // The indicator is visible while the held request is in flight.
  EXPECT_TRUE(HTHTTPOperation::isNetworkActivityIndicatorVisible());
  EXPECT_GT(plat::NetworkActivity::shared().count(), 0);
  server.releaseHeld();
  ASSERT_TRUE(loop().runUntil([&] { return recorder->heard("finished"); }, 10));
  // The count falls with the work; the indicator stays up a moment longer.
  EXPECT_TRUE(loop().runUntil([] { return plat::NetworkActivity::shared().count() == 0; }, 10));
  EXPECT_TRUE(loop().runUntil([] { return !HTHTTPOperation::isNetworkActivityIndicatorVisible(); }, 10));

  auto quiet = operation(server.url("/held"));
  // This operation shows no indicator. The check runs only after the previous indicator has gone,
  // so any indicator seen here would be this operation's own.
  quiet->setUpdatesNetworkActivityIndicator(false);
  queue.addOperation(quiet);
  ASSERT_TRUE(server.waitForHeld(1, 10));
  EXPECT_FALSE(HTHTTPOperation::isNetworkActivityIndicatorVisible());
  server.releaseHeld();
  queue.waitUntilAllOperationsAreFinished();
}

}  // namespace
