#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FlickrFake.h"
#include "ShareFixture.h"
#include "platform/core/Log.h"
#include "platform/net/UrlRequest.h"
#include "platform/store/Paths.h"
#include "platform/ui/Application.h"
#include "share/VXFlickrShareRoad.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXFlickrTokenStore.h"
#include "share/VXSharingService.h"
#include "share/flickr/FKFlickrAPIContext.h"
#include "share/flickr/FKFlickrAPIRequest.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/LoginProxy.h"
#include "support/net/ProxyVariables.h"

namespace {

using vxtest::LoopbackResponse;

class FlickrShareRoadTest : public sharetest::ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    setSettings(fake.settings());
    service = std::make_shared<share::VXSharingService>(shareObject);
    shareObject->setShareImage(photo(60, 40));
  }
  void TearDown() override {
    service.reset();
    ShareTest::TearDown();
  }
  void signIn() { service->flickrSignIn()->setAndStoreFlickrAuthToken("ACC2", "ACCSEC2"); }
  // Runs the loop until the progress box got `n` calls, then a little more
  // so that a late call would show.
  void runUntilProgressCalls(size_t n) {
    ASSERT_TRUE(loop().runUntil([&] { return progress->calls.size() >= n; }, 20)) << joined();
    loop().runUntil([] { return false; }, 0.2);
  }
  std::string joined() const {
    std::string out;
    for (auto& c : progress->calls) out += c + "; ";
    return out;
  }
  bool flickrTempFilesLeft() const {
    for (auto& e : std::filesystem::directory_iterator(plat::Paths::shared().temporary()))
      if (e.path().filename().string().starts_with("com.vexlo.flickr.upload.")) return true;
    return false;
  }

  sharetest::FlickrFake fake;
  std::shared_ptr<share::VXSharingService> service;
};

TEST_F(FlickrShareRoadTest, UploadReachesTheServiceAndFinishesTheBox) {
  signIn();
  shareObject->shareToSocial(5);
  EXPECT_EQ(events->sharedTo(), std::vector<std::string>{"Flickr"});
  runUntilProgressCalls(2);
  EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "finished"}));

  auto uploads = fake.requestsTo("/services/upload/");
  ASSERT_EQ(uploads.size(), 1u);
  const auto& upload = uploads[0];
  EXPECT_EQ(upload.method, "POST");
  EXPECT_NE(upload.body.find("filename=\"Ziri duv Uze Demo\"\r\nContent-Type: image/jpeg\r\n\r\n\xFF\xD8\xFF"),
            std::string::npos);
  EXPECT_NE(upload.body.find("name=\"is_public\"\r\n\r\n0\r\n"), std::string::npos);
  EXPECT_NE(upload.body.find("name=\"oauth_token\"\r\n\r\nACC2\r\n"), std::string::npos);
  // The title follows the upload; the box did not wait for it.
  ASSERT_TRUE(loop().runUntil([&] { return fake.called("flickr.photos.setMeta"); }, 20));
  auto meta = fake.requestsTo("/services/rest/").back();
  EXPECT_NE(meta.body.find("photo_id=4242"), std::string::npos);
  EXPECT_NE(meta.body.find("title=Ziri"), std::string::npos);
  ASSERT_TRUE(loop().runUntil([&] { return service->flickrRoad()->flickrRequest()->sessionInfo().empty(); }, 20));
  EXPECT_FALSE(flickrTempFilesLeft());
}

TEST_F(FlickrShareRoadTest, AFailedOrUnconfirmedUploadShowsAnErrorInTheBox) {
  struct Case {
    const char* name;
    LoopbackResponse reply;
    std::string message;
    bool keepsToken = true;
  } cases[] = {
      // An answer without a photo id has stored nothing we know of.
      {"no photo id", LoopbackResponse::text("<rsp stat=\"ok\"></rsp>"), "Flickr did not confirm the upload."},
      {"empty photo id", LoopbackResponse::text("<rsp stat=\"ok\"><photoid></photoid></rsp>"),
       "Flickr did not confirm the upload."},
      {"service error", LoopbackResponse::text("<rsp stat=\"fail\"><err code=\"5\" msg=\"Filetype\"/></rsp>"),
       "Flickr did not take the photo."},
      {"not the service", LoopbackResponse::text("<html>busy</html>", 503),
       "Flickr is not working right now. Try again later."},
      {"forbidden", LoopbackResponse::text("<html>forbidden</html>", 403), "Flickr did not take the photo."},
      {"too many requests",
       [] {
         auto r = LoopbackResponse::text("<html>slow down</html>", 429);
         r.headers.emplace_back("Retry-After", "120");
         return r;
       }(),
       "Flickr is not working right now. Try again later."},
      // A server that answers "Processing" on and on gives no answer.
      {"interim replies without end",
       [] {
         LoopbackResponse r;
         for (int i = 0; i < 1000; ++i) r.raw = r.raw.value_or("") + "HTTP/1.1 102 Processing\r\n\r\n";
         return r;
       }(),
       "Flickr sent a reply that could not be used."},
      // A refused token goes: the next share signs in again.
      {"token refused", LoopbackResponse::text("<rsp stat=\"fail\"><err code=\"98\" msg=\"Invalid auth token\"/></rsp>"),
       "Flickr refused the sign-in. Share again to sign in anew.", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    signIn();
    progress->calls.clear();
    fake.uploadReply = c.reply;
    shareObject->shareToFlickr();
    runUntilProgressCalls(2);
    EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "update " + c.message + " closable"}));
    EXPECT_FALSE(fake.called("flickr.photos.setMeta"));
    EXPECT_TRUE(service->flickrRoad()->flickrRequest()->sessionInfo().empty());
    EXPECT_FALSE(flickrTempFilesLeft());
    EXPECT_EQ(share::VXFlickrTokenStore::read().token, c.keepsToken ? "ACC2" : "");
  }
}

// An upload sent on to another origin (here 127.0.0.2 at the same port, or
// this host at another port) goes nowhere, whatever the status: its
// signature holds only for the address it was made for, neither the photo
// nor the token may leave for a host nobody named, and what the other
// origin would say (here that it took the photo) is not the answer.
TEST_F(FlickrShareRoadTest, AnUploadRedirectedToAnotherOriginGoesNowhereElse) {
  const auto tookIt = [](const vxtest::LoopbackRequest&) {
    return LoopbackResponse::text("<rsp stat=\"ok\"><photoid>666</photoid></rsp>");
  };
  vxtest::LoopbackHttpServer elsewhere(tookIt, nullptr, "127.0.0.2", fake.server.port());
  vxtest::LoopbackHttpServer otherPort(tookIt);
  const std::string withUserInfo =
      "http://ann:pw@127.0.0.2:" + std::to_string(fake.server.port()) + "/services/upload/";
  const std::pair<int, std::string> redirects[] = {
      {301, elsewhere.url("/services/upload/")}, {302, elsewhere.url("/services/upload/")},
      {303, elsewhere.url("/services/upload/")}, {307, elsewhere.url("/services/upload/")},
      {308, elsewhere.url("/services/upload/")}, {302, otherPort.url("/services/upload/")},
      {302, withUserInfo}};
  for (const auto& [status, location] : redirects) {
    SCOPED_TRACE(std::to_string(status) + " to " + location);
    signIn();
    progress->calls.clear();
    fake.uploadReply = LoopbackResponse::redirect(status, location);
    shareObject->shareToFlickr();
    runUntilProgressCalls(2);
    EXPECT_EQ(progress->calls,
              (std::vector<std::string>{"show Uploading", "update Flickr sent the upload somewhere else. closable"}));
    EXPECT_EQ(elsewhere.requestCount() + otherPort.requestCount(), 0u);
    EXPECT_FALSE(fake.called("flickr.photos.setMeta"));
    EXPECT_EQ(share::VXFlickrTokenStore::read().token, "ACC2") << "the sign-in was not refused";
    EXPECT_FALSE(flickrTempFilesLeft());
  }
}

// The upload goes through the proxy the environment names, and the proxy's
// refusal of the tunnel is a connection that failed, whatever its status
// says: its 401 does not sign the person out, its 403 is not the service's
// verdict on the photo.
TEST_F(FlickrShareRoadTest, AProxyThatRefusesTheTunnelIsAConnectionThatFailed) {
  auto settings = fake.settings();
  for (auto& [key, value] : settings)
    if (key == "FlickrApiHost") value = "https://api.flickr.example";
  setSettings(settings);
  for (const int status : {401, 403, 302}) {
    SCOPED_TRACE(status);
    vxtest::LoopbackHttpServer proxy([&](const vxtest::LoopbackRequest&) {
      auto r = status == 302 ? LoopbackResponse::redirect(302, fake.server.url("/services/upload/"))
                             : LoopbackResponse::text("<rsp stat=\"fail\"><err code=\"98\"/></rsp>", status);
      r.headers.emplace_back("WWW-Authenticate", "OAuth realm=\"flickr\"");
      return r;
    });
    vxtest::ProxyVariables variables("", "http://127.0.0.1:" + std::to_string(proxy.port()));
    signIn();
    progress->calls.clear();
    shareObject->shareToFlickr();
    runUntilProgressCalls(2);
    EXPECT_EQ(progress->calls,
              (std::vector<std::string>{"show Uploading", "update Could not reach Flickr. Check the connection. closable"}));
    ASSERT_EQ(proxy.requestCount(), 1u);
    EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
    EXPECT_EQ(proxy.requests()[0].target, "api.flickr.example:443");
    EXPECT_TRUE(fake.requestsTo("/services/upload/").empty());
    EXPECT_EQ(share::VXFlickrTokenStore::read().token, "ACC2");
    EXPECT_FALSE(flickrTempFilesLeft());
  }
}

// Behind a proxy that wants a login, the login in the proxy variable takes
// the upload through, whether the proxy asks for Basic or for Digest.
TEST_F(FlickrShareRoadTest, AnUploadGetsThroughAProxyThatWantsALogin) {
  const std::string api = "http://api.flickr.example";
  auto settings = fake.settings();
  for (auto& [key, value] : settings)
    if (key == "FlickrApiHost") value = api;
  setSettings(settings);
  using Scheme = vxtest::LoginProxy::Scheme;
  for (const Scheme scheme : {Scheme::Basic, Scheme::Digest}) {
    SCOPED_TRACE(scheme == Scheme::Basic ? "Basic" : "Digest");
    // Only the proxy knows the service's name.
    vxtest::LoginProxy proxy(scheme, "ann", "pw", "", [&](const vxtest::LoopbackRequest& r) {
      vxtest::LoopbackRequest asked = r;
      if (asked.target.rfind(api, 0) == 0) asked.target.erase(0, api.size());
      return fake.answer(asked);
    });
    vxtest::ProxyVariables variables(proxy.variable(), "");
    signIn();
    progress->calls.clear();
    shareObject->shareToFlickr();
    runUntilProgressCalls(2);
    EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "finished"}));
    const auto asked = proxy.requests();
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [&](const vxtest::LoopbackRequest& r) {
      return r.target == api + "/services/upload/" && r.hasHeader("Proxy-Authorization");
    })) << "the upload went through with the login";
  }
}

// A service that answers a byte at a time never trips the silence
// watchdogs: the exchange's deadline ends the upload, and the box shows the
// failure as for any other.
TEST_F(FlickrShareRoadTest, AnUploadAnsweredByATrickleFailsInTheBoxAtTheDeadline) {
  signIn();
  auto drip = LoopbackResponse::endlessBody("text/xml");
  drip.trickleBytes = 1;
  drip.trickleInterval = 0.05;
  fake.uploadReply = drip;
  shareObject->shareToFlickr();
  ASSERT_TRUE(loop().runUntil([&] { return !fake.requestsTo("/services/upload/").empty(); }, 20));
  loop().runUntil([] { return false; }, 0.3);
  loop().advance(plat::kUrlExchangeDeadline - 1);
  EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading"}));
  loop().advance(1);
  runUntilProgressCalls(2);
  ASSERT_EQ(progress->calls.size(), 2u) << joined();
  EXPECT_TRUE(progress->calls[1].starts_with("update ")) << progress->calls[1];
  EXPECT_TRUE(progress->calls[1].ends_with(" closable")) << progress->calls[1];
  EXPECT_FALSE(fake.called("flickr.photos.setMeta"));
}

TEST_F(FlickrShareRoadTest, AnUploadThatCannotStartClosesTheBoxWithAnError) {
  signIn();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"no photo", [&] { shareObject->setShareImage(nullptr); }, "There is no photo to share."},
      // The body file cannot be written: the private tmp folder is a file.
      {"no room for the body",
       [&] {
         shareObject->setShareImage(photo(60, 40));
         const std::string tmp = plat::Paths::shared().temporary();
         std::filesystem::remove_all(tmp);
         std::ofstream(tmp) << "x";
       },
       "The upload could not start."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    progress->calls.clear();
    c.arrange();
    shareObject->shareToFlickr();
    EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "update " + c.message + " closable"}));
    EXPECT_TRUE(service->flickrRoad()->flickrRequest()->sessionInfo().empty()) << "the road is free again";
  }
  EXPECT_TRUE(fake.requestsTo("/services/upload/").empty());
}

TEST_F(FlickrShareRoadTest, CancelStopsTheUploadAndClosesTheBox) {
  signIn();
  fake.uploadReply.hold = true;
  shareObject->shareToFlickr();
  ASSERT_TRUE(loop().runUntil([&] { return fake.server.heldNow() == 1; }, 20));
  EXPECT_TRUE(service->flickrRoad()->isUnderWay());
  service->flickrRoad()->cancel();
  EXPECT_FALSE(service->flickrRoad()->isUnderWay());
  EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Uploading", "remove"}));
  fake.server.releaseHeld();
  loop().runUntil([] { return false; }, 0.5);
  EXPECT_EQ(progress->calls.size(), 2u) << "nothing reports after a cancel";
  EXPECT_FALSE(fake.called("flickr.photos.setMeta"));
  EXPECT_FALSE(flickrTempFilesLeft());
  // The road takes the next share.
  fake.uploadReply.hold = false;
  progress->calls.clear();
  shareObject->shareToFlickr();
  runUntilProgressCalls(2);
  EXPECT_EQ(progress->calls.back(), "finished");
}

TEST_F(FlickrShareRoadTest, WithoutATokenTheRoadSendsTheUserToTheSignInPage) {
  shareObject->shareToFlickr();
  const auto& opened = plat::Application::shared().openedURLs();
  ASSERT_TRUE(loop().runUntil([&] { return !opened.empty(); }, 20));
  EXPECT_TRUE(opened.back().starts_with(fake.server.url("/services/oauth/authorize?"))) << opened.back();
  EXPECT_NE(opened.back().find("oauth_token=REQ1"), std::string::npos);
  EXPECT_NE(opened.back().find("perms=write"), std::string::npos);
  EXPECT_EQ(service->flickrSignIn()->flickrContext()->OAuthToken(), "REQ1");
  EXPECT_TRUE(progress->calls.empty()) << "no box before the upload";
  EXPECT_TRUE(service->flickrRoad()->flickrRequest()->sessionInfo().empty());
}

// A sign-in whose first step fails says so in an alert a person can read;
// the log keeps the error's domain and code and no more than an excerpt of
// the service's reply.
TEST_F(FlickrShareRoadTest, AFailedSignInStepShowsWhyInAnAlert) {
  auto reply = &LoopbackResponse::text;
  struct Case {
    const char* name;
    std::optional<LoopbackResponse> reply;  // none: the service is gone
    std::string message;
  } cases[] = {
      {"refused", reply("oauth_problem=signature_invalid", 401), "Flickr refused the sign-in."},
      {"server error", reply("", 500), "Flickr is not working right now. Try again later."},
      {"broken reply", reply("oauth_token=REQ1", 200), "Flickr sent a reply that could not be used."},
      {"a huge reply", reply("oauth_problem=" + std::string(2'000'000, 'x'), 200),
       "Flickr refused the sign-in."},
      {"refused connection", std::nullopt, "Could not reach Flickr. Check the connection."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::LogCapture log;
    if (c.reply)
      fake.server.route("/services/oauth/request_token", *c.reply);
    else
      fake.server.stop();
    shareObject->shareToFlickr();
    ASSERT_TRUE(loop().runUntil([&] { return alertShown(); }, 20));
    EXPECT_TRUE(windowShows(c.message));
    if (!c.reply) saveLook("flickr-sign-in-failed");
    EXPECT_TRUE(plat::Application::shared().openedURLs().empty()) << "no sign-in page";
    EXPECT_TRUE(service->flickrRoad()->flickrRequest()->sessionInfo().empty()) << "the next tap starts again";
    EXPECT_TRUE(log.contains("com.vexlo.flickr.FKFlickrAPIRequestErrorDomain"));
    for (const auto& line : log.lines()) EXPECT_LT(line.size(), 2000u);
    loop().advance(5);  // the alert closes
  }
}

}  // namespace
