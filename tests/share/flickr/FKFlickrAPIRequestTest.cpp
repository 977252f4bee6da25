/*
 * Drives FKFlickrAPIRequest from start to finish against FakeFlickr, a loopback HTTP server in the
 * same process that plays the OAuth token steps, the authorisation redirect, REST and upload. The
 * fixture points the Flickr host settings at that server before it builds a context and a request.
 * CallRecorder turns each delegate callback into an entry in events, and runToEnd spins the loop
 * until one more entry arrives. The tests check sign-in followed by upload, how replies and
 * transport failures become completions or errors, and that the temporary upload body file is gone
 * after every outcome.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/UrlConnection.h"
#include "platform/store/Paths.h"
#include "share/flickr/FKFlickrAPIRequest.h"
#include "share/flickr/FKUtilities.h"
#include "share/flickr/FKXMLMapper.h"
#include "share/flickr/FlickrTestSettings.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"

namespace {

using namespace share::flickr;
using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

// The callback URL the application registers. FakeFlickr refuses the request-token step unless
// this arrives escaped with the OAuth set, and its authorisation page redirects the browser back
// here.
constexpr const char* kCallback = "vivoruvi://auth";

// Reads the whole file in binary mode, so the photo bytes can be searched for verbatim inside the
// received upload body.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Returns one query parameter of the request target, still percent-escaped because
// FKParseQueryParameters does not decode. A target without "?", a query the parser refuses, or an
// absent name all give "". For example, "/x?a=1&b=2" with name "b" gives "2".
std::string queryValue(const LoopbackRequest& r, const std::string& name) {
  auto q = r.target.find('?');
  if (q == std::string::npos) return "";
  auto items = FKParseQueryParameters(r.target.substr(q + 1));
  if (!items || !items->count(name)) return "";
  return items->at(name);
}

// A small Flickr: the OAuth steps, the authorisation page (which sends the
// browser back to the callback), REST and upload. Replies can be replaced.
class FakeFlickr {
 public:
  // Every request reaches answer through the fallback. answer reads the reply fields when each
  // request arrives, so a test may replace them between calls.
  FakeFlickr() {
    server.setFallback([this](const LoopbackRequest& r) { return answer(r); });
  }
  // Routes by path. The request-token step answers 400 unless the callback matches. authorize
  // redirects to the callback with the same oauth_token and the verifier VER5. access_token
  // answers 401 unless it gets VER5 and REQ1. Upload and REST share reply, and anything else is
  // 404.
  LoopbackResponse answer(const LoopbackRequest& r) {
    std::string path = r.path();
    if (path == "/services/oauth/request_token") {
      if (queryValue(r, "oauth_callback") != FKPercentEscapeWithChars(kCallback, kFKOAuthEscapedCharacters))
        return LoopbackResponse::text("oauth_problem=parameter_absent", 400);
      return LoopbackResponse::text(requestTokenReply);
    }
    if (path == "/services/oauth/authorize")
      return LoopbackResponse::redirect(302, std::string(kCallback) + "?oauth_token=" + queryValue(r, "oauth_token") +
                                                 "&oauth_verifier=VER5");
    if (path == "/services/oauth/access_token") {
      // REQ1 is the token in requestTokenReply, so the access step fails unless it presents
      // exactly that request token.
      if (queryValue(r, "oauth_verifier") != "VER5" || queryValue(r, "oauth_token") != "REQ1")
        return LoopbackResponse::text("oauth_problem=token_rejected", 401);
      return LoopbackResponse::text(accessTokenReply);
    }
    if (path == "/services/upload/" || path == "/services/rest/") return reply;
    return LoopbackResponse::text("not found", 404);
  }

  // The token replies are plain fields so TokenRepliesWithoutTheirFieldsFail can swap in versions
  // that lack a field.
  std::string requestTokenReply = "oauth_callback_confirmed=true&oauth_token=REQ1&oauth_token_secret=REQSEC1";
  std::string accessTokenReply =
      "fullname=Jane%20Doe&oauth_token=ACC2&oauth_token_secret=ACCSEC2&user_nsid=12%40N00&username=jane";
  // Served for both /services/rest/ and /services/upload/. Tests assign a new reply before each
  // call to choose the outcome.
  LoopbackResponse reply = LoopbackResponse::text("<rsp stat=\"ok\">\n<photoid>4242</photoid>\n</rsp>");
  // Last, so it stops answering before the replies above go.
  vxtest::LoopbackHttpServer server;
};

// Records each delegate callback in the order it arrives and keeps the latest payload of each
// kind. Progress reports are kept apart from events, so they never end a runToEnd wait.
class CallRecorder : public FKFlickrAPIRequestDelegate {
 public:
  std::vector<std::string> events;
  std::optional<plat::Error> error;
  plat::Dictionary response;
  std::vector<std::string> tokens;
  std::vector<std::pair<uint64_t, uint64_t>> progress;

  // Stores the mapped reply for lookups such as photoid or user.
  void didCompleteWithResponse(FKFlickrAPIRequest&, const plat::Dictionary& r) override {
    events.push_back("complete");
    response = r;
  }
  void didFailWithError(FKFlickrAPIRequest&, const plat::Error& e) override {
    events.push_back("fail");
    error = e;
  }
  // tokens holds the token and secret here, and the access step below overwrites it with five
  // values.
  void didObtainOAuthRequestToken(FKFlickrAPIRequest&, const std::string& t, const std::string& s) override {
    events.push_back("request token");
    tokens = {t, s};
  }
  void didObtainOAuthAccessToken(FKFlickrAPIRequest&, const std::string& t, const std::string& s,
                                 const std::string& full, const std::string& user, const std::string& nsid) override {
    events.push_back("access token");
    tokens = {t, s, full, user, nsid};
  }
  void imageUploadSentBytes(FKFlickrAPIRequest&, uint64_t sent, uint64_t total) override {
    progress.emplace_back(sent, total);
  }
};

// The browser: loads the authorisation page and stops at the redirect to the
// application's callback, which it hands over.
class Browser : public plat::UrlConnectionDelegate {
 public:
  // A redirect passes a non-null response, so only a redirect sets callback. Returning no request
  // means the connection goes no further, and the callback URL is handed over instead of being
  // loaded.
  std::optional<plat::UrlRequest> willSendRequest(plat::UrlConnection&, const plat::UrlRequest& request,
                                                  const plat::UrlResponse* redirect) override {
    if (redirect) callback = request.url.absoluteString();
    return std::nullopt;
  }
  // Either ending sets done, so the wait in the sign-in test stops even if no redirect came.
  void didFinishLoading(plat::UrlConnection&) override { done = true; }
  void didFailWithError(plat::UrlConnection&, const plat::Error&) override { done = true; }
  std::string callback;
  bool done = false;
};

class FKFlickrAPIRequestTest : public vxtest::VexloTest {
 protected:
  // The settings file is written before the context is built, so the context sees the loopback
  // server as both the API host and the web host. That is why the authorisation page is also
  // served by FakeFlickr.
  void SetUp() override {
    std::string host = fake.server.url("");
    vxtest::useFlickrHosts(env.root(), host, host);
    context = std::make_shared<FKFlickrAPIContext>("key1", "sec");
    request = FKFlickrAPIRequest::create(context, &loop());
    recorder = std::make_shared<CallRecorder>();
    request->setDelegate(recorder);
  }
  // Counts the events before the wait and then waits, with a limit of 20, for at least one new
  // event. A callback that came earlier would not count, so each call must be followed by its own
  // runToEnd.
  void runToEnd() {
    size_t before = recorder->events.size();
    ASSERT_TRUE(loop().runUntil([&] { return recorder->events.size() > before; }, 20));
  }
  // Installs the access token pair that FakeFlickr hands out, so REST and upload calls are signed
  // without running the OAuth steps.
  void signIn() {
    context->setOAuthToken("ACC2");
    context->setOAuthTokenSecret("ACCSEC2");
  }
  // Lists the platform temporary directory. The upload tests compare its entry count with 0 or 1,
  // so they need nothing else to live there.
  std::vector<std::string> temporaryFiles() {
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(plat::Paths::shared().temporary()))
      files.push_back(e.path().string());
    return files;
  }
  // Builds a new body source from the test photo for each upload.
  std::shared_ptr<plat::HttpBodySource> photo() {
    return plat::HttpBodySource::fromFile(vxtest::testDataPath("astronaut.png"));
  }

  // Declared first so it is destroyed last: the server outlives the request, context and recorder
  // members.
  FakeFlickr fake;
  std::shared_ptr<FKFlickrAPIContext> context;
  std::shared_ptr<FKFlickrAPIRequest> request;
  std::shared_ptr<CallRecorder> recorder;
};

TEST_F(FKFlickrAPIRequestTest, SignInThroughTheBrowserThenUploadAPhoto) {
  plat::LogCapture log;
  // Request token; the same request object later uploads, as the share road does.
  ASSERT_TRUE(request->fetchOAuthRequestTokenWithCallbackURL(kCallback));
  // While the token fetch is in flight, the same object refuses a second call and returns false.
  EXPECT_FALSE(request->callAPIMethodWithGET("flickr.test.echo"));  // busy
  runToEnd();
  ASSERT_EQ(recorder->events.back(), "request token");
  EXPECT_EQ(recorder->tokens, (std::vector<std::string>{"REQ1", "REQSEC1"}));
  // The request token pair becomes the context's token, so the authorisation URL and the access
  // step use it.
  context->setOAuthToken("REQ1");
  context->setOAuthTokenSecret("REQSEC1");

  // The browser follows the authorisation page back to the callback.
  auto page = context->userAuthorizationURLWithRequestToken("REQ1", "write");
  ASSERT_TRUE(page);
  auto browser = std::make_shared<Browser>();
  auto connection = plat::UrlConnection::create(plat::UrlRequest(*page), browser, &loop());
  connection->start();
  // Stops once a redirect has been captured or the load ended. If no redirect came, callback stays
  // empty and the next check fails while showing it.
  ASSERT_TRUE(loop().runUntil([&] { return !browser->callback.empty() || browser->done; }, 20));
  std::string token, verifier;
  ASSERT_TRUE(FKExtractOAuthCallback(browser->callback, kCallback, &token, &verifier)) << browser->callback;
  // The browser's page load is the last request the server saw, and its perms parameter must carry
  // the permission that was asked for.
  EXPECT_EQ(queryValue(fake.server.requests().back(), "perms"), "write");

  // A second request object that shares the context and the recorder fetches the access token,
  // while the first one is kept for the upload.
  auto access = FKFlickrAPIRequest::create(context, &loop());
  access->setDelegate(recorder);
  ASSERT_TRUE(access->fetchOAuthAccessTokenWithRequestToken(token, verifier));
  runToEnd();
  ASSERT_EQ(recorder->events.back(), "access token");
  // The full name and the nsid are passed on still percent-escaped, exactly as the reply held
  // them.
  EXPECT_EQ(recorder->tokens, (std::vector<std::string>{"ACC2", "ACCSEC2", "Jane%20Doe", "jane", "12%40N00"}));
  signIn();

  // Upload with progress; the body file is private while it exists.
  std::string photoBytes = readFile(vxtest::testDataPath("astronaut.png"));
  // The body file already exists when this returns true, before the loop runs, which lets the test
  // check its permissions.
  ASSERT_TRUE(request->uploadImageStream(photo(), "astronaut.png", "image/png", {{"title", "Me & the moon"}}));
  std::string bodyFile = request->uploadTempFilename();
  struct stat st {};
  ASSERT_EQ(::stat(bodyFile.c_str(), &st), 0);
  // Only the owner read and write bits may be set while the file holds the signed body.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  runToEnd();
  ASSERT_EQ(recorder->events.back(), "complete") << (recorder->error ? recorder->error->description() : "");
  EXPECT_EQ(textContent(recorder->response.at("photoid")), "4242");
  // The body file is deleted once the upload completes.
  EXPECT_FALSE(std::filesystem::exists(bodyFile));

  auto upload = fake.server.requests().back();
  EXPECT_EQ(upload.path(), "/services/upload/");
  // The announced Content-Length equals the bytes the server received, so the body was neither cut
  // short nor padded.
  EXPECT_EQ(upload.header("Content-Length"), std::to_string(upload.body.size()));
  EXPECT_TRUE(upload.header("Content-Type").starts_with("multipart/form-data; boundary="));
  EXPECT_NE(upload.body.find(photoBytes), std::string::npos);
  // A field value goes into the multipart body as it is: "&" stays unescaped there.
  EXPECT_NE(upload.body.find("name=\"title\"\r\n\r\nMe & the moon\r\n"), std::string::npos);
  EXPECT_NE(upload.body.find("name=\"oauth_token\"\r\n\r\nACC2\r\n"), std::string::npos);
  EXPECT_NE(upload.body.find("filename=\"astronaut.png\"\r\nContent-Type: image/png\r\n\r\n"), std::string::npos);
  ASSERT_FALSE(recorder->progress.empty());
  // The last progress report covers the whole body: both sent and total equal the size the server
  // received.
  EXPECT_EQ(recorder->progress.back(), (std::pair<uint64_t, uint64_t>{upload.body.size(), upload.body.size()}));

  // Neither the callback URL nor any token or secret reaches the log.
  for (auto& line : log.lines())
    for (const char* secret : {"VER5", "REQSEC1", "ACCSEC2", "sec&"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// Reuses one request object for every case. Each call must end, through runToEnd, before the next
// one starts.
TEST_F(FKFlickrAPIRequestTest, RepliesMapToCompletionOrTheirErrors) {
  signIn();
  // An empty domain marks a reply that should complete. reason is the expected failure reason,
  // which is absent when Flickr's msg is empty.
  struct Case {
    std::string body;
    int status;
    std::string domain;
    long code;
    std::optional<std::string> reason;
  } cases[] = {
      {"<rsp stat=\"ok\"><user id=\"1\"/></rsp>", 200, "", 0, {}},
      {"<rsp stat=\"fail\"><err code=\"98\" msg=\"Invalid auth token\"/></rsp>", 200, kFKFlickrAPIServiceErrorDomain, 98,
       "Invalid auth token"},
      {"<rsp stat=\"fail\"><err code=\"105\" msg=\"\"/></rsp>", 200, kFKFlickrAPIServiceErrorDomain, 105, {}},
      {"<rsp stat=\"fail\"></rsp>", 200, kFKFlickrAPIRequestErrorDomain, FKFlickrAPIRequestFaultyXMLResponseError, {}},
      // Replies the mapper refuses are contained as an unreadable answer.
      {"<rsp stat=\"ok\"><stat/></rsp>", 200, kFKFlickrAPIRequestErrorDomain, FKFlickrAPIRequestFaultyXMLResponseError, {}},
      {"<html>Server error", 500, kFKFlickrAPIRequestErrorDomain, FKFlickrAPIRequestFaultyXMLResponseError, {}},
      {"", 200, kFKFlickrAPIRequestErrorDomain, FKFlickrAPIRequestFaultyXMLResponseError, {}},
  };
  for (auto& c : cases) {
    fake.reply = LoopbackResponse::text(c.body, c.status);
    ASSERT_TRUE(request->callAPIMethodWithPOST("flickr.test.login", {{"a", "b c"}}));
    runToEnd();
    if (c.domain.empty()) {
      EXPECT_EQ(recorder->events.back(), "complete") << c.body;
      EXPECT_EQ(recorder->response.at("user")["id"].asString(), "1");
      continue;
    }
    ASSERT_EQ(recorder->events.back(), "fail") << c.body;
    EXPECT_EQ(recorder->error->domain(), c.domain) << c.body;
    EXPECT_EQ(recorder->error->code(), c.code) << c.body;
    auto& info = recorder->error->userInfo();
    auto reason = info.find(plat::kLocalizedFailureReasonKey);
    // Comparing optionals checks both whether the reason is present and what it says.
    EXPECT_EQ(reason != info.end() ? std::optional(reason->second.asString()) : std::nullopt, c.reason) << c.body;
  }
  auto post = fake.server.requests().back();
  EXPECT_EQ(post.header("Content-Type"), "application/x-www-form-urlencoded");
  // The POST is form-encoded with its parameters in key order: the caller's "a" comes before
  // "method" and the oauth fields, and the space becomes %20.
  EXPECT_TRUE(post.body.starts_with("a=b%20c&method=flickr.test.login&oauth_nonce=")) << post.body;
}

TEST_F(FKFlickrAPIRequestTest, TokenRepliesWithoutTheirFieldsFail) {
  const std::string access = "fullname=J&oauth_token=A&oauth_token_secret=S&user_nsid=N&username=U";
  struct Case {
    bool accessStep;
    std::string reply;
  } cases[] = {
      {false, "oauth_token=REQ1"},
      {false, "oauth_token=REQ1&oauth_token_secret"},
      {true, "oauth_token=A&oauth_token_secret=S&user_nsid=N&username=U"},
      {true, "fullname=J&oauth_token_secret=S&user_nsid=N&username=U"},
      {true, "fullname=J&oauth_token=A&user_nsid=N&username=U"},
      {true, "fullname=J&oauth_token=A&oauth_token_secret=S&username=U"},
      {true, "fullname=J&oauth_token=A&oauth_token_secret=S&user_nsid=N"},
  };
  for (auto& c : cases) {
    (c.accessStep ? fake.accessTokenReply : fake.requestTokenReply) = c.reply;
    ASSERT_TRUE(c.accessStep ? request->fetchOAuthAccessTokenWithRequestToken("REQ1", "VER5")
                             : request->fetchOAuthRequestTokenWithCallbackURL(kCallback));
    runToEnd();
    ASSERT_EQ(recorder->events.back(), "fail") << c.reply;
    EXPECT_EQ(recorder->error->code(), FKFlickrAPIRequestOAuthError) << c.reply;
    // The raw reply text is passed back unchanged under OAuthError, including the
    // "oauth_token_secret" case that has no "=".
    EXPECT_EQ(recorder->error->userInfo().at("OAuthError").asString(), c.reply);
  }
}

TEST_F(FKFlickrAPIRequestTest, UploadBodyFileIsRemovedOnEveryOutcome) {
  signIn();
  LoopbackResponse cut = LoopbackResponse::text("<rsp stat=\"ok\"/>");
  // The server closes the connection after 3 body bytes, so the client sees a lost connection
  // rather than a reply.
  cut.closeAfterBodyBytes = 3;
  struct Case {
    const char* what;
    LoopbackResponse reply;
    std::optional<long> code;
  } cases[] = {
      {"service error", LoopbackResponse::text("<rsp stat=\"fail\"><err code=\"5\" msg=\"Filetype invalid\"/></rsp>"), 5},
      {"cut connection", cut, FKFlickrAPIRequestConnectionError},
      // Nothing listens there: the upload must not even try.
      {"redirected away", LoopbackResponse::redirect(302, "http://127.0.0.2:9/services/upload/"),
       FKFlickrAPIRequestRedirectedAwayError},
      {"success", LoopbackResponse::text("<rsp stat=\"ok\"><photoid>1</photoid></rsp>"), std::nullopt},
  };
  for (auto& c : cases) {
    fake.reply = c.reply;
    ASSERT_TRUE(request->uploadImageStream(photo(), "", "image/png")) << c.what;
    // Exactly one body file exists while the upload is pending.
    EXPECT_EQ(temporaryFiles().size(), 1u) << c.what;
    runToEnd();
    EXPECT_EQ(recorder->events.back(), c.code ? "fail" : "complete") << c.what;
    if (c.code) {
      EXPECT_EQ(recorder->error->code(), *c.code) << c.what;
    }
    // Each outcome, success included, leaves the temporary directory empty before the next case.
    EXPECT_TRUE(temporaryFiles().empty()) << c.what;
  }
  // Cancelled, or the request ending mid-upload.
  ASSERT_TRUE(request->uploadImageStream(photo(), "a.png", "image/png"));
  // cancel removes the body file at once, without running the loop.
  request->cancel();
  EXPECT_TRUE(temporaryFiles().empty());
  ASSERT_TRUE(request->uploadImageStream(photo(), "a.png", "image/png"));
  // Releasing the last reference while an upload is pending also removes the file.
  request.reset();
  EXPECT_TRUE(temporaryFiles().empty());
}

// Each refused upload returns false with no temporary file left behind, no request running and
// nothing sent to the server.
TEST_F(FKFlickrAPIRequestTest, UploadThatCannotBeWrittenWholeSendsNothing) {
  class Broken final : public plat::HttpBodySource {
   public:
    explicit Broken(std::optional<uint64_t> length) : length_(length) {}
    std::optional<uint64_t> length() const override { return length_; }
    ssize_t read(uint8_t* b, size_t) override {
      // The first read yields one byte. Later reads return 0, which ends short of an announced
      // length of 1000, or return -1 when no length is announced.
      if (reads_++ > 0) return length_ ? 0 : -1;  // ends early, or fails
      b[0] = 'x';
      return 1;
    }
    std::optional<uint64_t> length_;
    int reads_ = 0;
  };
  // No token at all: nothing is written.
  EXPECT_FALSE(request->uploadImageStream(photo(), "a.png", "image/png"));
  signIn();
  EXPECT_FALSE(request->uploadImageStream(std::make_shared<Broken>(std::nullopt), "a.png", "image/png"));
  EXPECT_FALSE(request->uploadImageStream(std::make_shared<Broken>(1000), "a.png", "image/png"));
  EXPECT_TRUE(temporaryFiles().empty());
  EXPECT_FALSE(request->isRunning());
  EXPECT_EQ(fake.server.requestCount(), 0u);
}

// Feeds transport error texts straight into didFailWithError, so no network is involved. The
// response-too-large text has no code of its own and maps to the unknown error.
TEST_F(FKFlickrAPIRequestTest, TransportFailuresMapToTheClientsCodes) {
  struct Case {
    const char* text;
    long code;
    const char* reason;
  } cases[] = {
      {kFHHTTPRequestConnectionLostError, FKFlickrAPIRequestConnectionError, "Network connection error"},
      {kFHHTTPRequestTimeoutError, FKFlickrAPIRequestTimeoutError, "Request timeout"},
      {kFHHTTPRequestRedirectedAwayError, FKFlickrAPIRequestRedirectedAwayError, "Request sent on to another address"},
      {kFHHTTPRequestResponseTooLargeError, FKFlickrAPIRequestUnknownError, "Unknown error"},
  };
  for (auto& c : cases) {
    request->didFailWithError(request->HTTPRequest(), c.text);
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->domain(), kFKFlickrAPIRequestErrorDomain);
    EXPECT_EQ(recorder->error->code(), c.code);
    EXPECT_EQ(recorder->error->userInfo().at(plat::kLocalizedFailureReasonKey).asString(), c.reason);
  }
}

}  // namespace
