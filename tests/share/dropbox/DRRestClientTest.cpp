// The REST client against the loopback service: uploads, folders, failures.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlReplyCollector.h"
#include "platform/store/Paths.h"
#include "share/dropbox/DRConstants.h"
#include "share/dropbox/DRNetworkRequestDelegate.h"
#include "share/dropbox/DRRequest.h"
#include "share/dropbox/DRRestClient.h"
#include "share/dropbox/DRSessionDelegate.h"
#include "share/dropbox/DropboxTestService.h"

namespace {

using namespace share::dropbox;
using vxtest::LoopbackResponse;

// Collects what the client and the session report. Each success callback stores its value or a
// one-line outcome string, each failure stores the error, and every callback sets done, which
// finish() waits for. Tests assign a fresh Recorder before each call, so one case's results never
// carry into the next.
struct Recorder : DRRestClientDelegate, DRSessionDelegate {
  std::vector<float> progress;
  std::optional<DRMetadata> uploaded, folder;
  std::string uploadedDest, loadedDest;
  std::optional<plat::Error> error;
  int authorizationFailures = 0;
  bool done = false;

  // Every progress value is kept, so a test can check that the last one reached 1.
  void uploadProgress(DRRestClient&, float p, const std::string&, const std::string&) override { progress.push_back(p); }
  void uploadedFile(DRRestClient&, const std::string& dest, const std::string&, const DRMetadata& m) override {
    uploadedDest = dest;
    uploaded = m;
    done = true;
  }
  void uploadFileFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  void createdFolder(DRRestClient&, const DRMetadata& m) override {
    folder = m;
    done = true;
  }
  void createFolderFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  void loadedFile(DRRestClient&, const std::string& dest, const std::string&, const std::optional<DRMetadata>&) override {
    loadedDest = dest;
    done = true;
  }
  void loadFileFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  // Counted apart from the error the client delivers, since the session reports authorization
  // failures on its own path.
  void sessionDidReceiveAuthorizationFailure(DRSession&, const std::string&) override { ++authorizationFailures; }
  void loadedMetadata(DRRestClient&, const DRMetadata& m) override { finished("metadata " + m.path()); }
  void metadataUnchangedAtPath(DRRestClient&, const std::string& path) override { finished("unchanged " + path); }
  void loadMetadataFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  void loadedDeltaEntries(DRRestClient&, const std::vector<DRDeltaEntry>& entries, bool reset,
                          const std::string& cursor, bool more) override {
    // Reads "delta <count> <reset> <cursor> <more>" with the flags as 0 or 1: two entries, reset,
    // cursor c2 and no more give "delta 2 1 c2 0".
    finished(plat::format("delta %d %d %@ %d", int(entries.size()), reset, cursor, more));
  }
  void loadDeltaFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  void loadedThumbnail(DRRestClient&, const std::string& dest, const std::optional<DRMetadata>&) override {
    finished("thumbnail " + dest);
  }
  void loadThumbnailFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  void uploadedFileChunk(DRRestClient&, const std::string& id, int64_t offset, const std::string&,
                         const std::optional<double>& expires) override {
    // The last number is 1 when the reply's expiry date was read, 0 when it was not.
    finished(plat::format("chunk %@ %lld %d", id, static_cast<long long>(offset), expires.has_value()));
  }
  void uploadFileChunkFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  void uploadedFileFromUploadId(DRRestClient&, const std::string& dest, const std::string& id,
                                const DRMetadata&) override {
    finished("commit " + dest + " " + id);
  }
  void restClientLoadedRequestToken(DRRestClient&) override { finished("request token"); }
  void restClientLoadedAccessToken(DRRestClient&) override { finished("access token"); }
  void loadAccessTokenFailedWithError(DRRestClient&, const plat::Error& e) override { fail(e); }
  // Used by callbacks whose result a test checks only through the outcome string.
  void finished(const std::string& what) {
    outcome = what;
    done = true;
  }
  std::string outcome;
  void fail(const plat::Error& e) {
    error = e;
    done = true;
  }
};

// A 401 that carries a basic-auth challenge for the "dropbox" realm, with the given body.
LoopbackResponse challenged(const std::string& body) {
  LoopbackResponse r = LoopbackResponse::basicChallenge("dropbox");
  r.body = body;
  return r;
}

// Each test gets a loopback service, a session already holding a token for user 9, one recorder
// acting as delegate of both session and client, and a 300000-byte source file.
class DRRestClientTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    session = service.session();
    // This token and secret appear in the signed query of every request, so tests can look for
    // them there.
    session->updateAccessToken("usertoken", "usersecret", "9");
    session->setDelegate(recorder);
    client = DRRestClient::create(session);
    client->setDelegate(recorder);
    photo = env.root() + "/photo.jpg";
    // The unnamed stream is flushed and closed at the end of this statement, so the file is
    // complete before any upload reads it.
    std::ofstream(photo) << std::string(300000, 'x');
  }
  // Runs the loop until a callback sets done, for at most 20 seconds; false means no callback
  // came.
  bool finish() { return loop().runUntil([&] { return recorder->done; }, 20); }
  // Counts entries in the shared temporary folder, skipping names that start with a dot such as
  // "." and "..", to see whether a download left a partial file behind.
  int temporaryFiles() {
    int n = 0;
    if (DIR* d = opendir(plat::Paths::shared().temporary().c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
      closedir(d);
    }
    return n;
  }

  vxtest::DropboxTestService service{env.root()};
  std::shared_ptr<DRSession> session;
  // One object is shared with the session and the client as their delegate.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<DRRestClient> client;
  std::string photo;
};

TEST_F(DRRestClientTest, UploadStreamsTheFileSignedWithProgress) {
  service.server().route("/1/files_put/dropbox/Vexlo.jpg",
                         LoopbackResponse::text(R"({"path": "/Vexlo.jpg", "rev": "1a", "bytes": 300000})"));
  // No parent revision is given, so the query asks the service not to overwrite.
  client->uploadFile("Vexlo.jpg", "/", std::nullopt, photo);
  // The request counts as soon as it is queued, and the count is back to 0 once the delegate has
  // been told.
  EXPECT_EQ(client->requestCount(), 1u);
  ASSERT_TRUE(finish());
  ASSERT_FALSE(recorder->error) << recorder->error->description();
  EXPECT_EQ(recorder->uploadedDest, "/Vexlo.jpg");
  EXPECT_EQ(recorder->uploaded->path(), "/Vexlo.jpg");
  ASSERT_FALSE(recorder->progress.empty());
  EXPECT_FLOAT_EQ(recorder->progress.back(), 1.0f);
  EXPECT_EQ(client->requestCount(), 0u);

  // The body is the whole file, sent as raw bytes rather than as a form.
  auto sent = service.server().requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.body.size(), 300000u);
  EXPECT_EQ(sent.header("Content-Type"), "application/octet-stream");
  // Everything after the first '?' is the query, and the signature must be its last pair.
  const std::string query = sent.target.substr(sent.target.find('?') + 1);
  EXPECT_NE(query.find("overwrite=false"), std::string::npos);
  EXPECT_NE(query.find("oauth_token=usertoken"), std::string::npos);
  // PLAINTEXT: the signing key, encoded once more, as the last pair.
  const std::string signature = "&oauth_signature=testsecret%26usersecret";
  EXPECT_EQ(query.substr(query.size() - signature.size()), signature);
}

// started counts every start; running rises and falls, so a balanced exchange ends at 0.
struct ActivityCount : DRNetworkRequestDelegate {
  int running = 0, started = 0;
  void networkRequestStarted() override { ++running, ++started; }
  void networkRequestStopped() override { --running; }
};

// A body asked for again (a 307 resends it) is read from the file afresh.
TEST_F(DRRestClientTest, ResentUploadRestartsTheFile) {
  auto activity = std::make_shared<ActivityCount>();
  // Set for this test only and cleared as soon as the upload ends, before any assertion can stop
  // the test.
  DRNetworkRequestDelegate::setShared(activity);
  service.server().route("/1/files_put/dropbox/Again.jpg",
                         LoopbackResponse::redirect(307, service.url("/1/files_put/dropbox/Vexlo.jpg")));
  service.server().route("/1/files_put/dropbox/Vexlo.jpg", LoopbackResponse::text(R"({"path": "/Vexlo.jpg"})"));
  client->uploadFile("Again.jpg", "/", std::nullopt, photo);
  ASSERT_TRUE(finish());
  DRNetworkRequestDelegate::setShared({});
  ASSERT_FALSE(recorder->error);
  auto sent = service.server().requests();
  ASSERT_EQ(sent.size(), 2u);
  // Both bodies hold the full 300000 bytes, so the resent body started again from the file's
  // beginning.
  EXPECT_EQ(sent[0].body.size(), 300000u);
  EXPECT_EQ(sent[1].body.size(), 300000u);
  // The redirect stays inside one request: activity starts once and ends balanced.
  EXPECT_EQ(activity->started, 1);
  EXPECT_EQ(activity->running, 0);
}

TEST_F(DRRestClientTest, FailedUploadsReportTheirCause) {
  // Each case gives the reply, the error code the delegate must see, and how many authorization
  // failures the session must report.
  struct Case {
    LoopbackResponse reply;
    long code;
    int authorizationFailures;
  } cases[] = {
      // The service's 401 carries a challenge, which the request declines.
      {challenged(R"({"error": "Access token expired"})"), 401, 1},
      {LoopbackResponse::text("internal", 500), 500, 0},
      // A 200 that is not a JSON object is no success.
      {LoopbackResponse::text("<html>ok</html>"), DRErrorInvalidResponse, 0},
      {LoopbackResponse::text(R"(["not", "an object"])"), DRErrorInvalidResponse, 0},
  };
  for (auto& c : cases) {
    *recorder = Recorder();
    service.server().route("/1/files_put/dropbox/Vexlo.jpg", c.reply);
    // Each case uploads against parent revision rev0 after replacing the route.
    client->uploadFile("Vexlo.jpg", "/", std::string("rev0"), photo);
    ASSERT_TRUE(finish()) << c.code;
    ASSERT_TRUE(recorder->error) << c.code;
    EXPECT_FALSE(recorder->uploaded);
    EXPECT_EQ(recorder->error->domain(), kDRErrorDomain);
    EXPECT_EQ(recorder->error->code(), c.code);
    EXPECT_EQ(recorder->error->userInfo().at("destinationPath"), plat::Value("/Vexlo.jpg"));
    // Only the 401 reaches the session as an authorization failure.
    EXPECT_EQ(recorder->authorizationFailures, c.authorizationFailures);
    EXPECT_EQ(DRIsAuthorizationFailure(*recorder->error), c.code == 401);
    if (c.code == 401) {
      // The error text from the body travels in the error's user info.
      EXPECT_EQ(recorder->error->userInfo().at("error"), plat::Value("Access token expired"));
    }
  }
  // After the loop the recorder holds the last case, the JSON array reply.
  EXPECT_EQ(recorder->error->code(), DRErrorInvalidResponse);
  // The first request served the 401 case, and its query carries the parent revision.
  auto expired = service.server().requests().at(0);
  EXPECT_NE(expired.target.find("parent_rev=rev0"), std::string::npos);
}

// An error reply of megabytes, full of token values, leaves one log line: the
// request and an excerpt of the reply, whatever shape the reply has.
TEST_F(DRRestClientTest, AHugeErrorReplyLeavesOneBoundedLogLineWithoutTokens) {
  // Each pair is 26 bytes, so the loop stops after 192308 repeats, at 5000008 bytes.
  std::string tokens;
  while (tokens.size() < 5'000'000) tokens += "oauth_token_secret=LEAKED&";
  // Every log line about this request starts with this prefix, and the excerpt follows it.
  const std::string line = "[WARNING] DropboxClient: error making request to /1/files_put/dropbox/Vexlo.jpg - (500) ";
  // The same tokens are sent once as plain text and once inside a JSON error object.
  for (const std::string& reply : {tokens, R"({"error": ")" + tokens + R"("})"}) {
    SCOPED_TRACE(reply.substr(0, 20));
    *recorder = Recorder();
    service.server().route("/1/files_put/dropbox/Vexlo.jpg", LoopbackResponse::text(reply, 500));
    plat::LogCapture log;
    client->uploadFile("Vexlo.jpg", "/", std::nullopt, photo);
    ASSERT_TRUE(finish());
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code(), 500);
    size_t requestLines = 0;
    for (const std::string& logged : log.lines()) {
      // A line may be at most the prefix plus the excerpt size; a failure prints only the first
      // 300 bytes, so the test does not flood its own output.
      EXPECT_LE(logged.size(), line.size() + plat::UrlReplyCollector::kExcerptBytes) << logged.substr(0, 300);
      EXPECT_EQ(logged.find("LEAKED"), std::string::npos) << logged.substr(0, 300);
      if (logged.starts_with(line)) ++requestLines;
    }
    // Exactly one line names the failed request, whichever shape the reply has.
    EXPECT_EQ(requestLines, 1u);
  }
}

// A reply that never ends fails the request as a broken connection would,
// once it passes the limit of a body kept in memory; the request holds none
// of it.
TEST_F(DRRestClientTest, AnEndlessReplyFailsAtTheMemoryLimit) {
  // Ends well past the limit, so a request without one finishes and the
  // test says so instead of waiting.
  auto endless = LoopbackResponse::endlessBody("text/javascript");
  // Closing after four times the limit lets a request with no limit still end, so the test fails
  // with a message instead of waiting out its 20 seconds.
  endless.closeAfterBodyBytes = 4 * plat::UrlConnection::kDefaultReplyLimit;
  service.server().route("/endless", endless);
  bool ended = false;
  // A bare request with no client, driven by the test's loop; its callback only notes that it
  // ended.
  auto request = DRRequest::create(plat::UrlRequest(*plat::Url::parse(service.url("/endless"))),
                                   [&](DRRequest&) { ended = true; }, session->connectionOptions(), &loop());
  ASSERT_TRUE(loop().runUntil([&] { return ended; }, 20)) << "the request never ended";
  // On failure this prints how much the request kept, which shows whether any limit was applied.
  ASSERT_TRUE(request->error()) << "the request kept " << request->resultData().size() << " bytes";
  EXPECT_EQ(request->error()->domain(), plat::kUrlErrorDomain);
  EXPECT_EQ(request->error()->code(), plat::UrlErrorDataLengthExceedsMaximum);
  // None of the body is kept once the limit trips.
  EXPECT_TRUE(request->resultData().empty());
}

// An upload answered a byte at a time never trips the 20 s silence limit;
// the exchange's deadline, on the loop's clock, fails it with a time-out
// that reaches the client's delegate.
TEST_F(DRRestClientTest, AnUploadAnsweredByATrickleFailsAtTheDeadline) {
  LoopbackResponse drip = LoopbackResponse::endlessBody("text/javascript");
  // One byte every 0.05 s means the connection never goes 20 s without data.
  drip.trickleBytes = 1;
  drip.trickleInterval = 0.05;
  service.server().route("/1/files_put/dropbox/Vexlo.jpg", drip);
  client->uploadFile("Vexlo.jpg", "/", std::nullopt, photo);
  // Waits in real time until the upload has reached the server.
  ASSERT_TRUE(loop().runUntil([&] { return service.server().requestCount() == 1; }, 20));
  // Lets the reply trickle for 0.3 s of real time, so it is underway before the clock jumps.
  loop().runUntil([] { return false; }, 0.3);
  // Advances the loop's clock to one second before the deadline, so no callback may have come yet.
  loop().advance(plat::kUrlExchangeDeadline - 1);
  EXPECT_FALSE(recorder->done);
  // The final second reaches the deadline, and the time-out is delivered during the advance
  // itself.
  loop().advance(1);
  ASSERT_TRUE(recorder->done);
  ASSERT_TRUE(recorder->error);
  EXPECT_EQ(recorder->error->domain(), plat::kUrlErrorDomain);
  EXPECT_EQ(recorder->error->code(), plat::UrlErrorTimedOut);
  // The destination path goes with the error even when the transport fails.
  EXPECT_EQ(recorder->error->userInfo().at("destinationPath"), plat::Value("/Vexlo.jpg"));
  EXPECT_EQ(client->requestCount(), 0u);
}

TEST_F(DRRestClientTest, MissingOrFolderSourcesFailWithoutTraffic) {
  // Both failures come back during the call itself, without running the loop.
  client->uploadFile("Vexlo.jpg", "/", std::nullopt, env.root() + "/missing.jpg");
  ASSERT_TRUE(recorder->error);
  EXPECT_EQ(recorder->error->code(), DRErrorFileNotFound);
  // A folder given as the source is refused for its type, not reported as missing.
  client->uploadFile("Vexlo.jpg", "/", std::nullopt, env.root());
  EXPECT_EQ(recorder->error->code(), DRErrorIllegalFileType);
  EXPECT_EQ(service.server().requestCount(), 0u);
}

TEST_F(DRRestClientTest, CreateFolderPostsAForm) {
  service.server().route("/1/fileops/create_folder", LoopbackResponse::text(R"({"path": "/Vexlo", "is_dir": true})"));
  client->createFolder("/Vexlo");
  ASSERT_TRUE(finish());
  ASSERT_TRUE(recorder->folder);
  EXPECT_TRUE(recorder->folder->isDirectory());
  auto sent = service.server().requests().at(0);
  EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
  // The path is form-encoded, with its slash sent as %2F.
  EXPECT_NE(sent.body.find("path=%2FVexlo"), std::string::npos);
  EXPECT_NE(sent.body.find("root=dropbox"), std::string::npos);
  EXPECT_NE(sent.body.find("locale="), std::string::npos);
  EXPECT_NE(sent.header("User-Agent").find("VexloDropboxClient/1.3.9"), std::string::npos);
}

TEST_F(DRRestClientTest, DownloadsLandWholeOrNotAtAll) {
  const std::string dest = env.root() + "/a.txt";
  service.server().route("/1/files/dropbox/a.txt", LoopbackResponse::text("hello"));
  client->loadFile("/a.txt", std::nullopt, dest);
  ASSERT_TRUE(finish());
  ASSERT_FALSE(recorder->error);
  // The text reached the destination file whole.
  std::ifstream in(dest);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");

  // Shorter than the metadata says: no file, no temporary file.
  *recorder = Recorder();
  LoopbackResponse shortReply = LoopbackResponse::text("hi");
  // Chunked framing sends no Content-Length, so only the metadata's 10 bytes show that the 2-byte
  // body is short.
  shortReply.framing = LoopbackResponse::Framing::Chunked;
  shortReply.headers.emplace_back("X-Dropbox-Metadata", R"({"bytes": 10})");
  service.server().route("/1/files/dropbox/b.txt", shortReply);
  client->loadFile("/b.txt", std::nullopt, env.root() + "/b.txt");
  ASSERT_TRUE(finish());
  ASSERT_TRUE(recorder->error);
  EXPECT_EQ(recorder->error->code(), DRErrorSizeMismatch);
  EXPECT_FALSE(std::ifstream(env.root() + "/b.txt").good());
  // Neither the destination file nor a partial temporary file remains.
  EXPECT_EQ(temporaryFiles(), 0);
}

// A download given up half-way leaves no temporary file behind and calls
// nobody back, whether the client cancels it or a bare request is let go.
TEST_F(DRRestClientTest, ReleasedDownloadRemovesItsTemporaryFile) {
  LoopbackResponse slow = LoopbackResponse::text(std::string(4000, 'z'));
  // 4000 bytes at 100 bytes every 0.05 s take about 2 s, so the download is still running when the
  // test gives it up.
  slow.trickleBytes = 100;
  slow.trickleInterval = 0.05;
  service.server().route("/1/files/dropbox/slow.bin", slow);
  client->loadFile("/slow.bin", std::nullopt, env.root() + "/slow.bin");
  // One temporary file means the download is under way.
  ASSERT_TRUE(loop().runUntil([&] { return temporaryFiles() == 1; }, 10));
  // The same download is built as a plain request before the client goes away.
  const plat::UrlRequest again = client->requestWithHost(DRContentHost(), "/files/dropbox/slow.bin", {});
  // Releasing the client ends its download and removes the partial file before reset returns.
  client.reset();
  EXPECT_EQ(temporaryFiles(), 0);

  bool called = false;
  // Given no loop, unlike the endless-reply test; it still writes through its own temporary file.
  auto bare = DRRequest::create(again, [&](DRRequest&) { called = true; }, session->connectionOptions());
  bare->setResultFilename(env.root() + "/bare.bin");
  ASSERT_TRUE(loop().runUntil([&] { return temporaryFiles() == 1; }, 10));
  bare.reset();
  EXPECT_EQ(temporaryFiles(), 0);
  // Runs the loop for 0.3 s so any late callback would have time to arrive.
  loop().runUntil([] { return false; }, 0.3);
  EXPECT_FALSE(recorder->done);
  EXPECT_FALSE(called);
  // The first download never reached its destination.
  EXPECT_FALSE(std::ifstream(env.root() + "/slow.bin").good());
}

TEST_F(DRRestClientTest, CallsReachTheirAddressesAndReport) {
  auto& server = service.server();
  server.route("/1/metadata/dropbox/Photos", LoopbackResponse::text(R"({"path": "/Photos", "is_dir": true})"));
  // A 304 with an empty body answers a metadata hash that has not changed, and the delegate hears
  // "unchanged".
  server.route("/1/metadata/dropbox/Same", LoopbackResponse::text("", 304));
  // A JSON array where an object is expected ends as error 1004.
  server.route("/1/metadata/dropbox/Odd", LoopbackResponse::text("[1]"));
  server.route("/1/delta", LoopbackResponse::text(
      R"({"entries": [["/a", {"path": "/A"}], ["/b", null]], "reset": true, "cursor": "c2", "has_more": false})"));
  server.route("/1/thumbnails/dropbox/a.gif", LoopbackResponse::text("GIF"));
  // The offset returned equals the photo's 300000 bytes, and the expiry date is parsed, so the
  // outcome ends in 1.
  server.route("/1/chunked_upload", LoopbackResponse::text(
      R"({"upload_id": "u1", "offset": 300000, "expires": "Tue, 19 Jul 2011 21:55:38 +0000"})"));
  server.route("/1/commit_chunked_upload/dropbox/Photos/Vexlo.jpg", LoopbackResponse::text(R"({"path": "/Photos/Vexlo.jpg"})"));
  // Each case pairs a client call with the outcome or "error <code>" the recorder should show, and
  // with how the service's request line must begin.
  struct Case {
    std::function<void()> call;
    std::string outcome;  // or "error <code>"
    std::string target;   // the start of what the service saw
  } cases[] = {
      {[&] { client->loadMetadata("/Photos"); }, "metadata /Photos", "GET /1/metadata/dropbox/Photos?"},
      {[&] { client->loadMetadata("/Same", {{"hash", "h"}}); }, "unchanged /Same", "GET /1/metadata/dropbox/Same?"},
      {[&] { client->loadMetadata("/Odd"); }, "error 1004", "GET /1/metadata/dropbox/Odd?"},
      {[&] { client->loadDelta(std::string("c1")); }, "delta 2 1 c2 0", "POST /1/delta"},
      {[&] { client->loadThumbnail("/a.gif", std::nullopt, env.root() + "/t"); }, "thumbnail " + env.root() + "/t",
       "GET /1/thumbnails/dropbox/a.gif?format=PNG&"},
      {[&] { client->uploadFileChunk(std::nullopt, 0, photo); }, "chunk u1 300000 1", "POST /1/chunked_upload?"},
      {[&] { client->uploadFileFromUploadId("Vexlo.jpg", "/Photos", std::nullopt, "u1"); },
       "commit /Photos/Vexlo.jpg u1", "POST /1/commit_chunked_upload/dropbox/Photos/Vexlo.jpg"},
  };
  for (auto& c : cases) {
    *recorder = Recorder();
    // Counted before the call, so each case proves it sent exactly one request.
    size_t before = server.requestCount();
    c.call();
    ASSERT_TRUE(finish()) << c.outcome;
    // A failure shows as "error" plus its code, so one string compares both kinds of result.
    EXPECT_EQ(recorder->error ? plat::format("error %ld", recorder->error->code()) : recorder->outcome, c.outcome);
    ASSERT_EQ(server.requestCount(), before + 1);
    auto sent = server.requests().back();
    // Only the start is compared; the query after it carries the signing pairs.
    EXPECT_EQ((sent.method + " " + sent.target).substr(0, c.target.size()), c.target);
  }
  // The first upload_id in the commit body is upload_id=u1, the id the chunk step returned.
  EXPECT_EQ(server.requests().back().body.find("upload_id=u1"), server.requests().back().body.find("upload_id"));
  // No request is left pending after all the cases.
  EXPECT_EQ(client->requestCount(), 0u);
}

TEST_F(DRRestClientTest, ThumbnailFormatFollowsTheExtension) {
  struct Case {
    const char* path;
    const char* format;
  } cases[] = {{"/a.gif", "PNG"}, {"/B.PNG", "PNG"}, {"/a.jpg", "JPEG"}, {"/.png", "JPEG"}};
  // Every path gets the same small reply, so only the query is checked.
  service.server().setFallback([](const vxtest::LoopbackRequest&) { return LoopbackResponse::text("img"); });
  for (const auto& c : cases) {
    *recorder = Recorder();
    client->loadThumbnail(c.path, std::string("small"), env.root() + "/thumb");
    ASSERT_TRUE(finish());
    const std::string target = service.server().requests().back().target;
    // The trailing "&" keeps format=PNG from matching a longer value.
    EXPECT_NE(target.find(std::string("format=") + c.format + "&"), std::string::npos) << c.path << " " << target;
  }
}

TEST_F(DRRestClientTest, TokenStepsLinkTheUser) {
  auto fresh = service.session();
  // A session with no stored tokens and a client without a user id.
  auto anonymous = DRRestClient::create(fresh, std::nullopt);
  anonymous->setDelegate(recorder);
  EXPECT_FALSE(anonymous->authorizeURL());
  anonymous->loadAccessToken();  // no request token: nothing is sent
  EXPECT_EQ(service.server().requestCount(), 0u);

  // The reply's pairs may come in either order.
  service.server().route("/1/oauth/request_token", LoopbackResponse::text("oauth_token_secret=rs&oauth_token=rt"));
  service.server().route("/1/oauth/access_token", LoopbackResponse::text("oauth_token=at&oauth_token_secret=as&uid=5"));
  anonymous->loadRequestToken();
  ASSERT_TRUE(finish());
  // The request token is kept for the authorize URL and the access step.
  EXPECT_TRUE(anonymous->requestTokenLoaded());
  EXPECT_EQ(anonymous->authorizeURL(),
            service.url("/1/oauth/authorize").replace(0, 5, "https") + "?oauth_token=rt&osx_protocol=db-testkey&embedded=1");
  *recorder = Recorder();
  anonymous->loadAccessToken();
  ASSERT_TRUE(finish());
  EXPECT_EQ(recorder->outcome, "access token");
  // The access step uses up the request token.
  EXPECT_FALSE(anonymous->requestTokenLoaded());
  // The new tokens are stored under the uid from the reply.
  EXPECT_EQ(fresh->credentialStoreForUserId(std::string("5"))->accessToken(), "at");
  // The access step was signed with the request token's secret.
  EXPECT_NE(service.server().requests().back().target.find("oauth_signature=testsecret%26rs"), std::string::npos)
      << service.server().requests().back().target;

  std::string token, secret, uid;
  // Unknown pairs are passed over, and a reply without a secret still parses.
  EXPECT_TRUE(DRRestClient::parse("oauth_token=a&other=x&uid=3", token, secret, &uid));
  EXPECT_EQ(uid, "3");
  // A pair with no '=' fails the whole parse.
  EXPECT_FALSE(DRRestClient::parse("oauth_token=a&broken", token, secret, &uid));
}

}  // namespace
