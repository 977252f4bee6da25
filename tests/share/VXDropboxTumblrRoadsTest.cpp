#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ShareFixture.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/store/UserDefaults.h"
#include "platform/net/UrlRequest.h"
#include "platform/ui/Application.h"
#include "share/VXSharingService.h"
#include "share/dropbox/DRSession.h"
#include "share/dropbox/DropboxTestService.h"
#include "share/tumblr/TBAPIClient.h"
#include "share/tumblr/TBTumblrAuthenticator.h"
#include "platform/store/Settings.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/LoginProxy.h"
#include "support/net/ProxyVariables.h"
#include "support/net/TlsTestIdentity.h"

// The Dropbox and Tumblr upload roads of the share object against loopback
// stand-ins of the two services, through the sharing service that wires them.

namespace {

using vxtest::LoopbackResponse;

constexpr const char* kJpegStart = "\xFF\xD8\xFF";

class UploadRoadTest : public sharetest::ShareTest {
 protected:
  void runUntilProgressCalls(size_t n) {
    ASSERT_TRUE(loop().runUntil([&] { return progress->calls.size() >= n; }, 20));
    loop().runUntil([] { return false; }, 0.2);
  }
  bool uploadFileExists() const { return std::filesystem::exists(share::VXShareObject::uploadFilePath()); }
};

// ---- Dropbox -----------------------------------------------------------------

class DropboxRoadTest : public UploadRoadTest {
 protected:
  void SetUp() override {
    UploadRoadTest::SetUp();
    dropbox = std::make_unique<vxtest::DropboxTestService>(env.root());
    session = dropbox->session();
    previousSession = share::dropbox::DRSession::sharedSession();
    share::dropbox::DRSession::setSharedSession(session);
    service = std::make_shared<share::VXSharingService>(shareObject);
    shareObject->setShareImage(photo(60, 40));
  }
  void TearDown() override {
    service.reset();
    share::dropbox::DRSession::setSharedSession(previousSession);
    session.reset();
    dropbox.reset();
    UploadRoadTest::TearDown();
  }
  void link() { session->updateAccessToken("usertoken", "usersecret", "9"); }
  std::vector<vxtest::LoopbackRequest> uploads() const {
    std::vector<vxtest::LoopbackRequest> out;
    for (auto& r : dropbox->server().requests())
      if (r.path() == "/1/files_put/dropbox/Vexlo.jpg") out.push_back(r);
    return out;
  }

  std::unique_ptr<vxtest::DropboxTestService> dropbox;
  std::shared_ptr<share::dropbox::DRSession> session, previousSession;
  std::shared_ptr<share::VXSharingService> service;
};

TEST_F(DropboxRoadTest, UploadReachesTheServiceAndFinishesTheBox) {
  link();
  dropbox->server().route("/1/files_put/dropbox/Vexlo.jpg", LoopbackResponse::text(R"({"path": "/Vexlo.jpg"})"));
  shareObject->shareToSocial(3);
  EXPECT_EQ(events->sharedTo(), std::vector<std::string>{"Dropbox"});
  runUntilProgressCalls(2);
  EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "finished"}));
  const auto sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body.substr(0, 3), kJpegStart);
  EXPECT_FALSE(uploadFileExists()) << "the upload file goes when the upload ends";
  EXPECT_TRUE(session->isLinked());
}

TEST_F(DropboxRoadTest, AFailedUploadShowsTheErrorAndUnlinksOnlyOnARefusedToken) {
  struct Case {
    const char* name;
    LoopbackResponse reply;
    bool staysLinked;
    std::string sentence = "";  // empty: any error sentence
  } cases[] = {
      {"token refused",
       [] {
         auto r = LoopbackResponse::basicChallenge("dropbox");
         r.body = R"({"error": "Access token expired"})";
         return r;
       }(),
       false},
      {"server error", LoopbackResponse::text("internal", 500), true},
      {"not the service's answer", LoopbackResponse::text("<html>ok</html>"), true},
      {"forbidden", LoopbackResponse::text(R"({"error": "Forbidden"})", 403), true, "Dropbox did not take the photo."},
      {"too many requests",
       [] {
         auto r = LoopbackResponse::text(R"({"error": "Too many requests"})", 429);
         r.headers.emplace_back("Retry-After", "120");
         return r;
       }(),
       true, "Dropbox is not working right now. Try again later."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    link();
    progress->calls.clear();
    dropbox->server().route("/1/files_put/dropbox/Vexlo.jpg", c.reply);
    shareObject->shareToDropbox();
    runUntilProgressCalls(2);
    ASSERT_EQ(progress->calls.size(), 2u);
    EXPECT_TRUE(progress->calls[1].starts_with("update ")) << progress->calls[1];
    EXPECT_TRUE(progress->calls[1].ends_with(" closable")) << progress->calls[1];
    if (!c.sentence.empty()) {
      EXPECT_EQ(progress->calls[1], "update " + c.sentence + " closable");
    }
    EXPECT_FALSE(uploadFileExists());
    EXPECT_EQ(session->isLinked(), c.staysLinked);
  }
}

// The photo is never sent on to another origin (here plain http on
// 127.0.0.2 at the same port), whatever the status, and what that origin
// would say (that it took the photo) is not the answer; the account stays
// linked.
TEST_F(DropboxRoadTest, AnUploadRedirectedToAnotherOriginGoesNowhereElse) {
  vxtest::LoopbackHttpServer elsewhere(
      [](const vxtest::LoopbackRequest&) { return LoopbackResponse::text(R"({"path": "/Vexlo.jpg"})"); }, nullptr,
      "127.0.0.2", dropbox->server().port());
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    link();
    progress->calls.clear();
    dropbox->server().route("/1/files_put/dropbox/Vexlo.jpg",
                            LoopbackResponse::redirect(status, elsewhere.url("/1/files_put/dropbox/Vexlo.jpg")));
    shareObject->shareToDropbox();
    runUntilProgressCalls(2);
    EXPECT_EQ(progress->calls,
              (std::vector<std::string>{"show Uploading", "update Dropbox sent the upload somewhere else. closable"}));
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    EXPECT_TRUE(session->isLinked());
  }
}

// SIGPIPE at its default action for a scope, unblocked in this thread (and
// so in the threads it starts), as a program that never asked otherwise
// has it: a write that raised it would end the test program.
class DefaultBrokenPipeAction {
 public:
  DefaultBrokenPipeAction() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &byDefault, &previousAction_);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &pipe, &previousMask_);
  }
  ~DefaultBrokenPipeAction() {
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    sigaction(SIGPIPE, &previousAction_, nullptr);
  }
  DefaultBrokenPipeAction(const DefaultBrokenPipeAction&) = delete;
  DefaultBrokenPipeAction& operator=(const DefaultBrokenPipeAction&) = delete;

 private:
  struct sigaction previousAction_ {};
  sigset_t previousMask_{};
};

// A photo of noise: its JPEG takes megabytes, more than the sockets between
// the two ends hold, so the upload is still being written when the server
// hangs up.
std::shared_ptr<plat::Image> noisePhoto(int side) {
  std::vector<uint8_t> rgba(size_t(side) * size_t(side) * 4);
  std::mt19937 bits(7);
  for (auto& byte : rgba) byte = uint8_t(bits());
  return plat::Image::fromRGBA(rgba.data(), side, side);
}

// A server that reads the first 4 KB of the photo, then shuts its side and
// closes with the rest unread (an early refusal, a proxy giving up on a
// slow upload), is a connection that failed: the box says so and the
// program lives on. Over TLS, where OpenSSL's own socket writes would raise
// SIGPIPE on the closed connection.
TEST_F(DropboxRoadTest, AServerThatHangsUpInMidUploadIsAFailedConnection) {
  DefaultBrokenPipeAction pipe;
  link();
  LoopbackResponse hangUp;
  hangUp.hangUpAfterRequestBodyBytes = 4096;
  dropbox->server().route("/1/files_put/dropbox/Vexlo.jpg", hangUp);
  shareObject->setShareImage(noisePhoto(2400));
  shareObject->shareToDropbox();
  runUntilProgressCalls(2);
  EXPECT_EQ(progress->calls,
            (std::vector<std::string>{"show Uploading", "update Could not reach Dropbox. Check the connection. closable"}));
  const auto sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body.size(), 4096u);
  EXPECT_GT(std::stoul(sent[0].header("Content-Length")), size_t(2) << 20) << "the photo is larger than the sockets hold";
  EXPECT_FALSE(uploadFileExists());
  EXPECT_TRUE(session->isLinked());
}

TEST_F(DropboxRoadTest, AnUploadThatCannotStartClosesTheBoxWithAnError) {
  link();
  shareObject->setShareImage(nullptr);
  shareObject->shareToDropbox();
  EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "update There is no photo to share. closable"}));
  EXPECT_TRUE(uploads().empty());
}

// A service that answers a byte at a time: the exchange's deadline ends the
// upload, and the box shows the failure as for any other.
TEST_F(DropboxRoadTest, AnUploadAnsweredByATrickleFailsInTheBoxAtTheDeadline) {
  link();
  auto drip = LoopbackResponse::endlessBody("text/javascript");
  drip.trickleBytes = 1;
  drip.trickleInterval = 0.05;
  dropbox->server().route("/1/files_put/dropbox/Vexlo.jpg", drip);
  shareObject->shareToDropbox();
  ASSERT_TRUE(loop().runUntil([&] { return uploads().size() == 1; }, 20));
  loop().runUntil([] { return false; }, 0.3);
  loop().advance(plat::kUrlExchangeDeadline - 1);
  EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading"}));
  loop().advance(1);
  runUntilProgressCalls(2);
  ASSERT_EQ(progress->calls.size(), 2u);
  EXPECT_TRUE(progress->calls[1].starts_with("update ")) << progress->calls[1];
  EXPECT_TRUE(progress->calls[1].ends_with(" closable")) << progress->calls[1];
  EXPECT_TRUE(session->isLinked());
}

// A service only the proxy that https_proxy names can reach (its name
// resolves nowhere else) takes the upload through the proxy's tunnel; a
// proxy that wants a login (Basic or Digest) gets the one in the variable.
TEST_F(DropboxRoadTest, AnUploadGoesThroughTheProxyTheEnvironmentNames) {
  link();
  vxtest::TlsTestIdentity identity("content.dropbox.example");
  vxtest::LoopbackHttpServer content(nullptr, &identity);
  content.route("/1/files_put/dropbox/Vexlo.jpg", LoopbackResponse::text(R"({"path": "/Vexlo.jpg"})"));
  const std::string host = "content.dropbox.example:" + std::to_string(content.port());
  setenv(plat::Settings::environmentName("DropboxContentHost").c_str(), host.c_str(), 1);
  plat::Settings::setShared(nullptr);
  auto options = session->connectionOptions();
  options.trustedCertificatesFile = identity.certificateFile();
  session->setConnectionOptions(options);
  using Scheme = vxtest::LoginProxy::Scheme;
  for (const Scheme scheme : {Scheme::Basic, Scheme::Digest}) {
    SCOPED_TRACE(scheme == Scheme::Basic ? "Basic" : "Digest");
    vxtest::LoginProxy proxy(scheme, "ann", "pw", "127.0.0.1:" + std::to_string(content.port()));
    vxtest::ProxyVariables variables("", proxy.variable());
    const size_t before = content.requestCount();
    progress->calls.clear();
    shareObject->shareToDropbox();
    runUntilProgressCalls(2);
    EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "finished"}));
    ASSERT_EQ(proxy.requests().size(), 2u) << "asked for the login once";
    EXPECT_EQ(proxy.requests()[1].method, "CONNECT");
    EXPECT_EQ(proxy.requests()[1].target, host);
    EXPECT_EQ(proxy.admitted(), 1u);
    ASSERT_EQ(content.requestCount(), before + 1);
    EXPECT_EQ(content.requests().back().body.substr(0, 3), kJpegStart);
    EXPECT_FALSE(content.requests().back().hasHeader("Proxy-Authorization"));
  }
}

// The deadline counts in real time too: while the loop's clock stands still
// (a headless run waits so for its network work to end), a service that
// answers a byte at a time still fails the upload at its deadline, here
// made short, with the sentence of a service that did not answer in time.
TEST_F(DropboxRoadTest, AnUploadAnsweredByATrickleFailsAtItsDeadlineWhileTheClockStands) {
  link();
  auto options = session->connectionOptions();
  options.deadline = 1;
  session->setConnectionOptions(options);
  auto drip = LoopbackResponse::endlessBody("text/javascript");
  drip.trickleBytes = 1;
  drip.trickleInterval = 0.05;
  dropbox->server().route("/1/files_put/dropbox/Vexlo.jpg", drip);
  const double clockBefore = loop().now();
  shareObject->shareToDropbox();
  runUntilProgressCalls(2);
  EXPECT_EQ(progress->calls, (std::vector<std::string>{
                                 "show Uploading", "update Dropbox did not answer in time. Try again later. closable"}));
  EXPECT_EQ(loop().now(), clockBefore) << "the loop's clock stood still";
  EXPECT_EQ(uploads().size(), 1u);
  EXPECT_TRUE(session->isLinked());
}

// The program's end cancels the roads and then asks whether any work is
// still under way: an upload is until it is cancelled.
TEST_F(DropboxRoadTest, AnUploadIsUnderWayUntilCancelled) {
  link();
  LoopbackResponse held;
  held.hold = true;
  dropbox->server().route("/1/files_put/dropbox/Vexlo.jpg", held);
  EXPECT_FALSE(service->hasWorkUnderWay());
  shareObject->shareToDropbox();
  ASSERT_TRUE(loop().runUntil([&] { return dropbox->server().heldNow() == 1; }, 20));
  EXPECT_TRUE(service->hasWorkUnderWay());
  service->cancelUploads();
  EXPECT_FALSE(service->hasWorkUnderWay());
}

TEST_F(DropboxRoadTest, WithoutALinkedAccountTheRoadStartsTheLink) {
  shareObject->shareToDropbox();
  loop().advance(1);
  EXPECT_TRUE(top->presentedViewController() || !plat::Application::shared().openedURLs().empty())
      << "the sign-in screen or the Dropbox app";
  EXPECT_TRUE(progress->calls.empty());
  EXPECT_TRUE(uploads().empty());
}

// The link's callback comes back through the sharing service: refused for a
// link nobody started; taken for this process's link, which then resumes
// the share only while the camera screen is on top.
TEST_F(DropboxRoadTest, TheLinksCallbackLinksAndResumesTheShareWithTheCameraOnTop) {
  plat::LogCapture log;
  bool cameraOnTop = false;
  service->setCameraOnTop([&] { return cameraOnTop; });
  const std::string connect =
      "db-testkey://1/connect?oauth_token=usertoken&oauth_token_secret=usersecret&uid=9&state=";
  EXPECT_EQ(service->handleOpenURL(connect + "x"), std::optional<bool>(false));
  dropbox->server().route("/1/files_put/dropbox/Vexlo.jpg", LoopbackResponse::text(R"({"path": "/Vexlo.jpg"})"));
  for (bool onTop : {false, true}) {
    SCOPED_TRACE(onTop ? "camera on top" : "another screen on top");
    session->unlinkAll();
    progress->calls.clear();
    const size_t before = uploads().size();
    cameraOnTop = onTop;
    shareObject->shareToDropbox();  // starts the link
    const std::string nonce = plat::UserDefaults::standard().objectForKey("dropbox.sync.nonce").asString();
    ASSERT_FALSE(nonce.empty());
    EXPECT_EQ(service->handleOpenURL(connect + nonce), std::optional<bool>(true));
    EXPECT_TRUE(session->isLinked());
    EXPECT_TRUE(log.contains("App linked successfully!"));
    if (onTop) {
      runUntilProgressCalls(2);
      EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "finished"}));
      EXPECT_EQ(uploads().size(), before + 1);
    } else {
      loop().advance(1);
      EXPECT_TRUE(progress->calls.empty());
      EXPECT_EQ(uploads().size(), before);
    }
  }
}

// The start-up makes the session from the settings.
TEST_F(DropboxRoadTest, StartUpMakesTheSessionFromTheSettings) {
  // The stand-in service names its key in the environment, which the settings file cannot override.
  setSettings({{"DropboxAppSecret", "s1"}});
  setenv(plat::Settings::environmentName("DropboxAppKey").c_str(), "k1", 1);
  plat::Settings::setShared(nullptr);
  service->startServices();
  auto made = share::dropbox::DRSession::sharedSession();
  ASSERT_TRUE(made);
  EXPECT_NE(made, session);
  EXPECT_EQ(made->appScheme(), "db-k1");
  EXPECT_EQ(made->root(), "dropbox");
}

// Without an application key no sign-in can come back: the tile says so on
// screen and the log names the setting.
TEST_F(DropboxRoadTest, WithoutAnAppKeyTheTileSaysDropboxIsNotSetUp) {
  plat::LogCapture log;
  unsetenv(plat::Settings::environmentName("DropboxAppKey").c_str());
  setSettings({});
  service->startServices();
  shareObject->shareToSocial(3);
  EXPECT_TRUE(alertShown());
  EXPECT_TRUE(windowShows("Dropbox sharing is not set up on this computer."));
  EXPECT_TRUE(log.contains("DropboxAppKey"));
  saveLook("dropbox-not-set-up");
  EXPECT_TRUE(progress->calls.empty());
  EXPECT_FALSE(top->presentedViewController()) << "no sign-in screen";
}

// ---- Tumblr ------------------------------------------------------------------

class TumblrRoadTest : public UploadRoadTest {
 protected:
  void SetUp() override {
    UploadRoadTest::SetUp();
    setSettings({{"TumblrApiServer", server.url("")}, {"TumblrWebServer", server.url("")}});
    authenticator = std::make_unique<tumblr::TBTumblrAuthenticator>();
    client = std::make_unique<tumblr::TBAPIClient>(*authenticator);
    service = std::make_shared<share::VXSharingService>(shareObject, client.get());
    client->setOAuthConsumerKey("ck");
    client->setOAuthConsumerSecret("cs");
    shareObject->setShareImage(photo(60, 40));
    routeGoodAnswers();
  }
  // The service's good answers.
  void routeGoodAnswers() {
    server.route("/v2/user/info", json(R"({"meta":{"status":200},"response":{"user":{"name":"demo"}}})"));
    server.route("/v2/blog/demo.tumblr.com/post", json(R"({"meta":{"status":201},"response":{"id":1}})", 201));
  }
  void TearDown() override {
    service.reset();
    client->setOAuthToken("");
    client->setOAuthTokenSecret("");
    client.reset();
    authenticator.reset();
    UploadRoadTest::TearDown();
  }
  void signIn() {
    client->setOAuthToken("AT");
    client->setOAuthTokenSecret("AS");
  }
  static LoopbackResponse json(const std::string& body, int status = 200) {
    auto r = LoopbackResponse::text(body, status);
    for (auto& [name, value] : r.headers)
      if (name == "Content-Type") value = "application/json";
    return r;
  }
  std::vector<vxtest::LoopbackRequest> posts() const {
    std::vector<vxtest::LoopbackRequest> out;
    for (auto& r : server.requests())
      if (r.path() == "/v2/blog/demo.tumblr.com/post") out.push_back(r);
    return out;
  }

  vxtest::LoopbackHttpServer server;
  std::unique_ptr<tumblr::TBTumblrAuthenticator> authenticator;
  std::unique_ptr<tumblr::TBAPIClient> client;
  std::shared_ptr<share::VXSharingService> service;
};

TEST_F(TumblrRoadTest, PhotoPostReachesTheServiceAndFinishesTheBox) {
  signIn();
  shareObject->shareToSocial(6);
  EXPECT_EQ(events->sharedTo(), std::vector<std::string>{"Tumblr"});
  runUntilProgressCalls(2);
  EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "finished"}));
  const auto sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  const std::string& body = sent[0].body;
  EXPECT_NE(body.find(std::string("filename=\"Vexlo.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n") + kJpegStart),
            std::string::npos);
  EXPECT_NE(body.find("\r\n\r\nCaption\r\n"), std::string::npos);
  EXPECT_FALSE(uploadFileExists()) << "the post removes the upload file";
}

// A service only the proxy that http_proxy names can reach (its name
// resolves nowhere else) gets the post through the proxy; a proxy that
// wants a login (Basic or Digest) gets the one in the variable.
TEST_F(TumblrRoadTest, APostGoesThroughTheProxyTheEnvironmentNames) {
  setSettings({{"TumblrApiServer", "http://api.tumblr.example"}, {"TumblrWebServer", "http://www.tumblr.example"}});
  using Scheme = vxtest::LoginProxy::Scheme;
  for (const Scheme scheme : {Scheme::Basic, Scheme::Digest}) {
    SCOPED_TRACE(scheme == Scheme::Basic ? "Basic" : "Digest");
    vxtest::LoginProxy proxy(scheme, "ann", "pw", "", [](const vxtest::LoopbackRequest& r) {
      if (r.path() == "http://api.tumblr.example/v2/user/info")
        return json(R"({"meta":{"status":200},"response":{"user":{"name":"demo"}}})");
      if (r.path() == "http://api.tumblr.example/v2/blog/demo.tumblr.com/post")
        return json(R"({"meta":{"status":201},"response":{"id":1}})", 201);
      return LoopbackResponse::text("not here", 404);
    });
    vxtest::ProxyVariables variables(proxy.variable(), "");
    signIn();
    progress->calls.clear();
    shareObject->shareToSocial(6);
    runUntilProgressCalls(2);
    EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "finished"}));
    const auto asked = proxy.requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().path(), "http://api.tumblr.example/v2/blog/demo.tumblr.com/post");
    EXPECT_GE(proxy.admitted(), 2u) << "the user info and the post";
    EXPECT_TRUE(server.requests().empty());
  }
}

TEST_F(TumblrRoadTest, AFailedStepShowsTheErrorInTheBox) {
  struct Case {
    const char* name;
    const char* route;
    LoopbackResponse reply;
    size_t posts;
    bool photo = true;
    std::string sentence = "";  // empty: any error sentence
  } cases[] = {
      {"user info refused", "/v2/user/info", json(R"({"meta":{"status":401,"msg":"Not Authorized"}})", 401), 0},
      // Without a blog name there is nowhere to post.
      {"no blog name", "/v2/user/info", json(R"({"meta":{"status":200},"response":{"user":{}}})"), 0},
      {"post refused", "/v2/blog/demo.tumblr.com/post", json(R"({"meta":{"status":400,"msg":"Bad Request"}})", 400),
       1},
      {"post forbidden", "/v2/blog/demo.tumblr.com/post", json(R"({"meta":{"status":403,"msg":"Forbidden"}})", 403),
       1, true, "Tumblr did not take the photo."},
      {"too many posts", "/v2/blog/demo.tumblr.com/post",
       [] {
         auto r = json(R"({"meta":{"status":429,"msg":"Limit Exceeded"}})", 429);
         r.headers.emplace_back("Retry-After", "120");
         return r;
       }(),
       1, true, "Tumblr is not working right now. Try again later."},
      // The upload file cannot be written: no post starts.
      {"no photo", "/v2/user/info", json(R"({"meta":{"status":200},"response":{"user":{"name":"demo"}}})"), 0, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    signIn();
    routeGoodAnswers();
    server.route(c.route, c.reply);
    shareObject->setShareImage(c.photo ? photo(60, 40) : nullptr);
    progress->calls.clear();
    const size_t before = posts().size();
    shareObject->tumblrShare();
    runUntilProgressCalls(2);
    ASSERT_EQ(progress->calls.size(), 2u);
    EXPECT_EQ(progress->calls[0], "show Uploading");
    EXPECT_TRUE(progress->calls[1].starts_with("update ") && progress->calls[1].ends_with(" closable"))
        << progress->calls[1];
    if (!c.sentence.empty()) {
      EXPECT_EQ(progress->calls[1], "update " + c.sentence + " closable");
    }
    EXPECT_EQ(posts().size() - before, c.posts);
    EXPECT_FALSE(uploadFileExists());
  }
}

// A post is under way until cancelled: the cancel ends it at once.
TEST_F(TumblrRoadTest, APostIsUnderWayUntilCancelled) {
  signIn();
  LoopbackResponse held;
  held.hold = true;
  server.route("/v2/blog/demo.tumblr.com/post", held);
  EXPECT_FALSE(service->hasWorkUnderWay());
  shareObject->tumblrShare();
  ASSERT_TRUE(loop().runUntil([&] { return server.heldNow() == 1; }, 20));
  EXPECT_TRUE(service->hasWorkUnderWay());
  service->cancelUploads();
  EXPECT_FALSE(service->hasWorkUnderWay());
}

// The signed post with the photo is never sent on to another origin (here
// 127.0.0.2 at the same port), whatever the status, and what that origin
// would say (that it took the post) is not the answer; the token stays.
TEST_F(TumblrRoadTest, APostRedirectedToAnotherOriginGoesNowhereElse) {
  vxtest::LoopbackHttpServer elsewhere(
      [](const vxtest::LoopbackRequest&) { return json(R"({"meta":{"status":201},"response":{"id":1}})", 201); },
      nullptr, "127.0.0.2", server.port());
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    signIn();
    progress->calls.clear();
    server.route("/v2/blog/demo.tumblr.com/post",
                 LoopbackResponse::redirect(status, elsewhere.url("/v2/blog/demo.tumblr.com/post")));
    shareObject->tumblrShare();
    runUntilProgressCalls(2);
    EXPECT_EQ(progress->calls,
              (std::vector<std::string>{"show Uploading", "update Tumblr sent the upload somewhere else. closable"}));
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    EXPECT_EQ(client->OAuthToken(), "AT");
  }
}

// Without a token the road starts the sign-in; its callback comes back
// through the sharing service to the client, and the post follows.
TEST_F(TumblrRoadTest, WithoutATokenTheRoadSignsInAndThenPosts) {
  server.route("/oauth/request_token", LoopbackResponse::text("oauth_token=RT&oauth_token_secret=RS"));
  server.route("/oauth/access_token", LoopbackResponse::text("oauth_token=AT&oauth_token_secret=AS"));
  shareObject->tumblrShare();
  ASSERT_TRUE(loop().runUntil([] { return !plat::Application::shared().openedURLs().empty(); }, 20));
  EXPECT_NE(plat::Application::shared().openedURLs().back().find("/oauth/authorize?oauth_token=RT"), std::string::npos);
  EXPECT_TRUE(progress->calls.empty());
  EXPECT_TRUE(posts().empty());

  EXPECT_EQ(service->handleOpenURL("tumblr://tumblr-authorize?oauth_token=RT&oauth_verifier=V"),
            std::optional<bool>(true));
  runUntilProgressCalls(2);
  EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "finished"}));
  EXPECT_EQ(client->OAuthToken(), "AT");
  EXPECT_EQ(posts().size(), 1u);
}

// A token the service refuses is forgotten, so the next share signs in
// again; any other failure keeps it.
TEST_F(TumblrRoadTest, ARefusedTokenIsForgottenAndTheNextShareSignsIn) {
  server.route("/oauth/request_token", LoopbackResponse::text("oauth_token=RT&oauth_token_secret=RS"));
  struct Case {
    const char* name;
    LoopbackResponse reply;
    const char* message;
    bool kept;
  } cases[] = {
      {"refused", json(R"({"meta":{"status":401,"msg":"Not Authorized"}})", 401),
       "Tumblr refused the sign-in. Share again to sign in anew.", false},
      // A front end's error page, or its JSON without the service's "meta",
      // carries no verdict of the service: the HTTP status tells.
      {"refused by an error page", LoopbackResponse::text("<html>401</html>", 401),
       "Tumblr refused the sign-in. Share again to sign in anew.", false},
      {"refused by a front end's JSON", json(R"({"errors":[{"title":"Unauthorized"}]})", 401),
       "Tumblr refused the sign-in. Share again to sign in anew.", false},
      {"server error", json(R"({"meta":{"status":500,"msg":"Server Error"}})", 500),
       "Tumblr is not working right now. Try again later.", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    signIn();
    server.route("/v2/user/info", c.reply);
    progress->calls.clear();
    shareObject->tumblrShare();
    runUntilProgressCalls(2);
    EXPECT_EQ(progress->calls.back(), std::string("update ") + c.message + " closable");
    EXPECT_EQ(client->OAuthToken().empty(), !c.kept);
    EXPECT_EQ(client->OAuthTokenSecret().empty(), !c.kept);
    tumblr::TBAPIClient fresh(*authenticator);
    EXPECT_EQ(fresh.OAuthToken().empty(), !c.kept) << "the keychain forgot it too";

    // The next share: a sign-in when the token went, an upload when it stayed.
    const size_t opened = plat::Application::shared().openedURLs().size();
    progress->calls.clear();
    routeGoodAnswers();
    shareObject->tumblrShare();
    if (c.kept) {
      runUntilProgressCalls(2);
      EXPECT_EQ(progress->calls.back(), "finished");
    } else {
      ASSERT_TRUE(loop().runUntil([&] { return plat::Application::shared().openedURLs().size() > opened; }, 20));
      EXPECT_NE(plat::Application::shared().openedURLs().back().find("/oauth/authorize?oauth_token=RT"),
                std::string::npos);
      EXPECT_TRUE(progress->calls.empty());
    }
  }
}

// A road that cannot start, or a service out of reach, reads as a sentence
// on screen; the engine's own text goes to the log.
TEST_F(TumblrRoadTest, WithoutAConsumerKeyOrANetworkTheScreenSaysWhy) {
  plat::LogCapture log;
  client->setOAuthConsumerKey("");
  shareObject->shareToSocial(6);
  EXPECT_TRUE(alertShown());
  EXPECT_TRUE(windowShows("Tumblr sharing is not set up on this computer."));
  EXPECT_TRUE(log.contains("TumblrConsumerKey"));
  EXPECT_TRUE(server.requests().empty());
  loop().advance(5);  // the alert closes

  client->setOAuthConsumerKey("ck");
  signIn();
  server.stop();
  shareObject->tumblrShare();
  runUntilProgressCalls(2);
  EXPECT_EQ(progress->calls.back(), "update Could not reach Tumblr. Check the connection. closable");
  EXPECT_TRUE(log.contains("NSURLErrorDomain -1004"));
}

}  // namespace
