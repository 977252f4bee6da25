#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FlickrFake.h"
#include "ShareFixture.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/net/UrlRequest.h"
#include "platform/store/Paths.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXFlickrTokenStore.h"
#include "share/VXSharingService.h"
#include "share/dropbox/DRSession.h"
#include "share/dropbox/DropboxTestService.h"
#include "share/tumblr/TBAPIClient.h"
#include "share/tumblr/TBTumblrAuthenticator.h"
#include "support/net/LoopbackHttpServer.h"

// The three upload roads (Dropbox, Flickr, Tumblr) through one table each:
// whatever the service's server does to an upload, the person reads the
// sentence for what happened, naming the service, the log keeps the
// engine's own text, and only a refusal of the token forgets it; and an
// upload cancelled as the program's end cancels it leaves no photo copy.

namespace {

using vxtest::LoopbackResponse;

// One service's stand-in, signed in, with its road wired into the share
// object. Made afresh for each case, since a case may stop the server.
class Stage {
 public:
  // Stages are owned through std::unique_ptr<Stage>, so the virtual destructor is what runs each
  // service's teardown.
  virtual ~Stage() = default;
  virtual std::string name() const = 0;
  // The reply the upload (Tumblr: the photo post) gets.
  virtual void answerUpload(const LoopbackResponse& reply) = 0;
  // The full URL of the upload path, so the redirect-loop case can point a redirect back at the
  // same place.
  virtual std::string uploadURL() const = 0;
  // The number of requests that reached the upload path so far; the tests wait for this to reach 1
  // before acting on an upload under way.
  virtual size_t uploads() const = 0;
  virtual void stopServer() = 0;
  virtual void share() = 0;
  virtual share::VXSharingService& service() = 0;
  // Whether the sign-in credential is still held after the share; only the 401 case expects false.
  virtual bool tokenKept() const = 0;
  // Before the share: how an exchange that gets no answer ends. Dropbox and
  // Flickr run their exchanges on the main loop, so its virtual clock passes
  // the deadline; the Tumblr client's run on the operation library's own
  // network thread, on the real clock, so its time-out is made short.
  virtual void shortenTimeOut() {}
  // Picks the NoAnswer setup. When true, a trickling reply plus a jump of the loop's virtual clock
  // ends the exchange. When false, a held reply plus shortenTimeOut's real-time limit ends it.
  virtual bool deadlineOnMainLoop() const { return true; }
};

class DropboxStage final : public Stage {
 public:
  DropboxStage(const std::string& root, std::shared_ptr<share::VXShareObject> object)
      : dropbox_(root), session_(dropbox_.session()), previous_(share::dropbox::DRSession::sharedSession()) {
    share::dropbox::DRSession::setSharedSession(session_);
    service_ = std::make_shared<share::VXSharingService>(object);
    // A linked session makes the share go straight to the upload instead of starting a link.
    session_->updateAccessToken("usertoken", "usersecret", "9");
  }
  ~DropboxStage() override {
    service_.reset();
    share::dropbox::DRSession::setSharedSession(previous_);
  }
  std::string name() const override { return "Dropbox"; }
  void answerUpload(const LoopbackResponse& reply) override { dropbox_.server().route(kPath, reply); }
  std::string uploadURL() const override { return dropbox_.url(kPath); }
  // Each bool adds 0 or 1, so n counts the requests whose path equals kPath.
  size_t uploads() const override {
    size_t n = 0;
    for (const auto& r : dropbox_.server().requests()) n += r.path() == kPath;
    return n;
  }
  void stopServer() override { dropbox_.server().stop(); }
  void share() override { service_->shareObject()->shareToDropbox(); }
  share::VXSharingService& service() override { return *service_; }
  bool tokenKept() const override { return session_->isLinked(); }

 private:
  static constexpr const char* kPath = "/1/files_put/dropbox/Vexlo.jpg";
  // Mutable so that the const uploads() and uploadURL() can reach its server.
  mutable vxtest::DropboxTestService dropbox_;
  std::shared_ptr<share::dropbox::DRSession> session_, previous_;
  std::shared_ptr<share::VXSharingService> service_;
};

// The fake's settings point the Flickr road at the fake's server. The sign-in then stores the
// access token "ACC2", and tokenKept checks whether the token store still holds it after the
// share.
class FlickrStage final : public Stage {
 public:
  FlickrStage(const std::function<void(const std::vector<std::pair<std::string, std::string>>&)>& setSettings,
              std::shared_ptr<share::VXShareObject> object) {
    setSettings(fake_.settings());
    service_ = std::make_shared<share::VXSharingService>(object);
    service_->flickrSignIn()->setAndStoreFlickrAuthToken("ACC2", "ACCSEC2");
  }
  ~FlickrStage() override { service_.reset(); }
  std::string name() const override { return "Flickr"; }
  void answerUpload(const LoopbackResponse& reply) override { fake_.uploadReply = reply; }
  std::string uploadURL() const override { return fake_.server.url(kPath); }
  size_t uploads() const override { return fake_.requestsTo(kPath).size(); }
  void stopServer() override { fake_.server.stop(); }
  void share() override { service_->shareObject()->shareToFlickr(); }
  share::VXSharingService& service() override { return *service_; }
  bool tokenKept() const override { return share::VXFlickrTokenStore::read().token == "ACC2"; }

 private:
  static constexpr const char* kPath = "/services/upload/";
  sharetest::FlickrFake fake_;
  std::shared_ptr<share::VXSharingService> service_;
};

// Points the Tumblr API and web servers at the loopback server and gives the client consumer keys
// and an access token. The user-info route answers with the blog name "demo", which is the blog
// the post path kPath names.
class TumblrStage final : public Stage {
 public:
  TumblrStage(const std::function<void(const std::vector<std::pair<std::string, std::string>>&)>& setSettings,
              std::shared_ptr<share::VXShareObject> object) {
    setSettings({{"TumblrApiServer", server_.url("")}, {"TumblrWebServer", server_.url("")}});
    client_ = std::make_unique<tumblr::TBAPIClient>(authenticator_);
    service_ = std::make_shared<share::VXSharingService>(object, client_.get());
    client_->setOAuthConsumerKey("ck");
    client_->setOAuthConsumerSecret("cs");
    client_->setOAuthToken("AT");
    client_->setOAuthTokenSecret("AS");
    auto info = LoopbackResponse::text(R"({"meta":{"status":200},"response":{"user":{"name":"demo"}}})");
    info.headers = {{"Content-Type", "application/json"}};
    server_.route("/v2/user/info", info);
  }
  // Empties the token after the service goes, so a stored token does not carry into the next
  // case's client.
  ~TumblrStage() override {
    service_.reset();
    client_->setOAuthToken("");
    client_->setOAuthTokenSecret("");
  }
  std::string name() const override { return "Tumblr"; }
  void answerUpload(const LoopbackResponse& reply) override { server_.route(kPath, reply); }
  std::string uploadURL() const override { return server_.url(kPath); }
  size_t uploads() const override {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path() == kPath;
    return n;
  }
  void stopServer() override { server_.stop(); }
  void share() override { service_->shareObject()->tumblrShare(); }
  share::VXSharingService& service() override { return *service_; }
  bool tokenKept() const override { return !client_->OAuthToken().empty(); }
  // Half a second of real time, because this client's exchanges do not follow the main loop's
  // virtual clock.
  void shortenTimeOut() override { client_->setTimeoutInterval(0.5); }
  bool deadlineOnMainLoop() const override { return false; }

 private:
  static constexpr const char* kPath = "/v2/blog/demo.tumblr.com/post";
  vxtest::LoopbackHttpServer server_;
  tumblr::TBTumblrAuthenticator authenticator_;
  std::unique_ptr<tumblr::TBAPIClient> client_;
  std::shared_ptr<share::VXSharingService> service_;
};

// How the upload exchange ends: a chosen reply, no listening server, a redirect back to itself, a
// redirect to another origin, or no answer at all.
enum class Ending { Reply, RefusedConnection, RedirectLoop, RedirectAway, NoAnswer };

struct Case {
  const char* name;
  Ending ending;
  LoopbackResponse reply;
  const char* sentence;  // "%@" is the service
  bool tokenKept;
  // Only the cases the server answers itself leave this false; for a refused connection, a
  // redirect, a deadline or an unusable body, the log must name NSURLErrorDomain.
  bool engineInLog;  // the engine's error domain is in the log line
};

// A chunked reply whose chunk-size line "ZZ" is not hexadecimal, so the body cannot be decoded.
LoopbackResponse brokenChunks() {
  LoopbackResponse r;
  r.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\nbroken\r\n0\r\n\r\n";
  return r;
}

// An endless body sent one byte every 0.05 seconds, so the reply never completes and only the
// deadline ends it.
LoopbackResponse trickle() {
  auto r = LoopbackResponse::endlessBody("text/plain");
  r.trickleBytes = 1;
  r.trickleInterval = 0.05;
  return r;
}

// The server keeps the request open without answering.
LoopbackResponse held() {
  LoopbackResponse r;
  r.hold = true;
  return r;
}

// Puts the service name in place of the first "%@"; for example, "%@ is not working right now."
// becomes "Flickr is not working right now.". The sentence must hold "%@", because with npos
// std::string::replace throws out_of_range.
std::string filled(const std::string& sentence, const std::string& service) {
  std::string out = sentence;
  out.replace(out.find("%@"), 2, service);
  return out;
}

class ShareUploadRoadTest : public sharetest::ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    shareObject->setShareImage(photo(60, 40));
  }
  // Any name other than "Dropbox" or "Flickr" gives a Tumblr stage. The lambda lets the stages
  // call the fixture's protected setSettings.
  std::unique_ptr<Stage> makeStage(const std::string& service) {
    auto settings = [this](const std::vector<std::pair<std::string, std::string>>& values) { setSettings(values); };
    if (service == "Dropbox") return std::make_unique<DropboxStage>(env.root(), shareObject);
    if (service == "Flickr") return std::make_unique<FlickrStage>(settings, shareObject);
    return std::make_unique<TumblrStage>(settings, shareObject);
  }
  // Every progress call followed by "; ", appended to failure messages so the full box history
  // shows.
  std::string joined() const {
    std::string out;
    for (const auto& c : progress->calls) out += c + "; ";
    return out;
  }
};

TEST_F(ShareUploadRoadTest, EachServiceShowsTheSentenceForWhatHappenedAndKeepsTheTokenUnlessRefused) {
  const Case cases[] = {
      {"refused connection", Ending::RefusedConnection, {}, "Could not reach %@. Check the connection.", true, true},
      {"500", Ending::Reply, LoopbackResponse::text("internal", 500), "%@ is not working right now. Try again later.",
       true, false},
      {"401", Ending::Reply, LoopbackResponse::text("unauthorized", 401),
       "%@ refused the sign-in. Share again to sign in anew.", false, false},
      {"oversized reply", Ending::Reply, LoopbackResponse::endlessBody("text/plain"),
       "%@ sent a reply that could not be used.", true, true},
      {"redirect loop", Ending::RedirectLoop, {}, "%@ sent a reply that could not be used.", true, true},
      // The photo and the signature stay with the service's own origin.
      {"redirect to another origin", Ending::RedirectAway, {}, "%@ sent the upload somewhere else.", true, true},
      {"broken chunking", Ending::Reply, brokenChunks(), "%@ sent a reply that could not be used.", true, true},
      {"deadline", Ending::NoAnswer, {}, "%@ did not answer in time. Try again later.", true, true},
  };
  // A new stage for each of the 8 cases of each of the 3 services (24 runs), since a case may stop
  // its server.
  for (const char* service : {"Dropbox", "Flickr", "Tumblr"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(service) + ": " + c.name);
      auto stage = makeStage(service);
      switch (c.ending) {
        case Ending::Reply: stage->answerUpload(c.reply); break;
        // With nothing listening, the connection is refused.
        case Ending::RefusedConnection: stage->stopServer(); break;
        // Back to itself, so every redirect is followed to one more.
        case Ending::RedirectLoop: stage->answerUpload(LoopbackResponse::redirect(302, stage->uploadURL())); break;
        case Ending::RedirectAway:
          stage->answerUpload(LoopbackResponse::redirect(307, "http://127.0.0.2:9/elsewhere"));
          break;
        case Ending::NoAnswer:
          if (stage->deadlineOnMainLoop()) {
            stage->answerUpload(trickle());
          } else {
            stage->shortenTimeOut();
            stage->answerUpload(held());
          }
          break;
      }
      // Cleared after the setup and before the share, so the size and back() checks below see only
      // this share's calls.
      progress->calls.clear();
      plat::LogCapture log;
      stage->share();
      // The upload must reach the server and get a little real time to start trickling. Only then
      // does advancing the virtual clock by kUrlExchangeDeadline put the exchange past its
      // deadline.
      if (c.ending == Ending::NoAnswer && stage->deadlineOnMainLoop()) {
        ASSERT_TRUE(loop().runUntil([&] { return stage->uploads() == 1; }, 20));
        loop().runUntil([] { return false; }, 0.3);
        loop().advance(plat::kUrlExchangeDeadline);
      }
      // Two calls are the opening "show" and the closing update; up to 30 seconds of real time is
      // allowed for Tumblr's network thread.
      ASSERT_TRUE(loop().runUntil([&] { return progress->calls.size() >= 2; }, 30)) << joined();
      EXPECT_EQ(progress->calls.back(), "update " + filled(c.sentence, service) + " closable") << joined();
      EXPECT_EQ(stage->tokenKept(), c.tokenKept);
      if (c.engineInLog) {
        EXPECT_TRUE(log.contains("NSURLErrorDomain")) << "the log keeps the engine's text";
      }
      // The stage goes before the clock moves, so its destructor puts back the shared session and
      // empties the tokens before the next case.
      stage.reset();
      loop().advance(5);  // anything the case left on screen goes
    }
  }
}

// The program's end cancels every road (the sharing service's
// `cancelUploads`): an upload under way stops, and its copy of the photo
// (the upload file, Flickr's body file) goes with it.
TEST_F(ShareUploadRoadTest, ACancelledUploadLeavesNoPhotoCopy) {
  // The lambda counts the upload file "Vexlo.jpg" and Flickr's body files, which begin with
  // "com.vexlo.flickr.upload.", in the temporary directory.
  const std::string tmp = plat::Paths::shared().temporary();
  auto copies = [&tmp] {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(tmp)) {
      const std::string name = e.path().filename().string();
      if (name == "Vexlo.jpg" || name.starts_with("com.vexlo.flickr.upload.")) found.push_back(name);
    }
    return found;
  };
  for (const char* service : {"Dropbox", "Flickr", "Tumblr"}) {
    SCOPED_TRACE(service);
    auto stage = makeStage(service);
    // A held reply keeps the upload under way, so its copy is still on disk when the cancel comes.
    stage->answerUpload(held());
    progress->calls.clear();
    stage->share();
    ASSERT_TRUE(loop().runUntil([&] { return stage->uploads() == 1; }, 20));
    // Exactly one copy exists while the upload runs, which also shows an earlier service left none
    // behind.
    EXPECT_EQ(copies().size(), 1u) << "the upload reads its copy";
    // The check below runs without turning the loop, so the cancel must remove the copy before it
    // returns.
    stage->service().cancelUploads();
    // Googletest evaluates the streamed message only when the expectation fails, so front() runs
    // only on a non-empty list.
    EXPECT_TRUE(copies().empty()) << copies().front();
    stage.reset();
  }
}

}  // namespace
