#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ShareFixture.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlReplyCollector.h"
#include "share/VXShareFailure.h"
#include "share/dropbox/DRConstants.h"
#include "share/flickr/FKFlickrAPIRequest.h"
#include "share/tumblr/TBAPIClient.h"
#include "share/tumblr/TBTumblrAuthenticator.h"

// The sentences a person reads when a road fails, whatever shape the
// service's or the engine's error has, and the bounded log line.

namespace {

using share::VXShareFailure;
using share::VXShareStep;

plat::Error engineError(long code, const std::string& url, const std::string& text) {
  return plat::Error(plat::kUrlErrorDomain, code,
                     {{plat::kLocalizedDescriptionKey, plat::Value(text)},
                      {"NSErrorFailingURLStringKey", plat::Value(url)}});
}

class ShareFailureTest : public sharetest::ShareTest {};

TEST_F(ShareFailureTest, EveryShapeOfErrorReadsAsASentence) {
  const plat::Error unreachable =
      engineError(plat::UrlErrorCannotFindHost, "https://www.tumblr.com/v2/user/info",
                  "cannot resolve host www.tumblr.com: Name or service not known");
  namespace fk = share::flickr;
  struct Case {
    const char* service;
    plat::Error error;
    VXShareStep step;
    const char* sentence;
  } cases[] = {
      // The sentence names the service, never the host the engine tried.
      {"Tumblr", unreachable, VXShareStep::Upload, "Could not reach Tumblr. Check the connection."},
      // The engine's error below a service's own decides.
      {"Dropbox",
       plat::Error(share::dropbox::kDRErrorDomain, 0, {},
                   std::make_shared<plat::Error>(engineError(plat::UrlErrorCannotConnectToHost,
                                                             "https://api-content.dropbox.com/1/files_put", "refused"))),
       VXShareStep::Upload, "Could not reach Dropbox. Check the connection."},
      {"Tumblr", engineError(plat::UrlErrorTimedOut, "https://www.tumblr.com/", "timed out"), VXShareStep::Upload,
       "Tumblr did not answer in time. Try again later."},
      {"Tumblr", engineError(plat::UrlErrorServerCertificateUntrusted, "https://www.tumblr.com/", "verify failed"),
       VXShareStep::SignIn, "Could not make a secure connection to Tumblr."},
      {"Flickr", plat::Error(fk::kFKFlickrAPIRequestErrorDomain, fk::FKFlickrAPIRequestConnectionError),
       VXShareStep::SignIn, "Could not reach Flickr. Check the connection."},
      // A token step's reply that names a problem refused the sign-in; one
      // that lacks the token could not be used; the status of an answer
      // that was no success decides before either.
      {"Flickr",
       plat::Error(fk::kFKFlickrAPIRequestErrorDomain, fk::FKFlickrAPIRequestOAuthError,
                   {{"OAuthError", plat::Value("oauth_problem=token_rejected")}}),
       VXShareStep::SignIn, "Flickr refused the sign-in."},
      {"Flickr",
       plat::Error(fk::kFKFlickrAPIRequestErrorDomain, fk::FKFlickrAPIRequestOAuthError,
                   {{"OAuthError", plat::Value("oauth_token=REQ1")}}),
       VXShareStep::SignIn, "Flickr sent a reply that could not be used."},
      {"Flickr",
       plat::Error(fk::kFKFlickrAPIRequestErrorDomain, fk::FKFlickrAPIRequestOAuthError,
                   {{"OAuthError", plat::Value("")}, {fk::kFKHTTPStatusCodeKey, plat::Value(int64_t(500))}}),
       VXShareStep::SignIn, "Flickr is not working right now. Try again later."},
      {"Flickr", plat::Error(fk::kFKFlickrAPIRequestErrorDomain, fk::FKFlickrAPIRequestFaultyXMLResponseError),
       VXShareStep::Upload, "Flickr sent a reply that could not be used."},
      {"Flickr",
       plat::Error(fk::kFKFlickrAPIRequestErrorDomain, fk::FKFlickrAPIRequestFaultyXMLResponseError,
                   {{fk::kFKHTTPStatusCodeKey, plat::Value(int64_t(401))}}),
       VXShareStep::Upload, "Flickr refused the sign-in. Share again to sign in anew."},
      // The engine's error below the request's own tells what happened.
      {"Flickr",
       plat::Error(fk::kFKFlickrAPIRequestErrorDomain, fk::FKFlickrAPIRequestConnectionError, {},
                   std::make_shared<plat::Error>(engineError(plat::UrlErrorHttpTooManyRedirects,
                                                             "https://up.flickr.com/services/upload/", "loop"))),
       VXShareStep::Upload, "Flickr sent a reply that could not be used."},
      {"Flickr", plat::Error(fk::kFKFlickrAPIServiceErrorDomain, 98), VXShareStep::Upload,
       "Flickr refused the sign-in. Share again to sign in anew."},
      {"Tumblr", plat::Error(tumblr::kTBRequestFailedDomain, 401), VXShareStep::Upload,
       "Tumblr refused the sign-in. Share again to sign in anew."},
      {"Tumblr", plat::Error(tumblr::kTBAuthenticationFailedDomain, 500), VXShareStep::SignIn,
       "Tumblr is not working right now. Try again later."},
      {"Tumblr", plat::Error(tumblr::kTBPermissionDeniedDomain, 0), VXShareStep::SignIn, "Tumblr refused the sign-in."},
      {"Dropbox", plat::Error(share::dropbox::kDRErrorDomain, 503), VXShareStep::Upload,
       "Dropbox is not working right now. Try again later."},
      {"Dropbox", plat::Error("SomeDomain", 7), VXShareStep::Upload,
       "The share to Dropbox did not go through. Try again later."},
      // The Flickr request's own codes decide when no engine error is below.
      {"Flickr", plat::Error(fk::kFKFlickrAPIRequestErrorDomain, fk::FKFlickrAPIRequestTimeoutError),
       VXShareStep::Upload, "Flickr did not answer in time. Try again later."},
      {"Flickr", plat::Error(fk::kFKFlickrAPIRequestErrorDomain, fk::FKFlickrAPIRequestRedirectedAwayError),
       VXShareStep::Upload, "Flickr sent the upload somewhere else."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VXShareFailure::sentence(c.service, c.step, c.error), c.sentence) << c.error.description();

  // The log keeps the engine's own text, with domain and code.
  plat::LogCapture log;
  VXShareFailure::log("VXTumblrShareRoad", "Share", unreachable);
  EXPECT_TRUE(log.contains("VXTumblrShareRoad: Share failed: NSURLErrorDomain -1003: cannot resolve host "
                           "www.tumblr.com: Name or service not known"));
}

// Flickr's codes for a bad signature, a missing or refused token and
// missing permissions (96 to 100) refuse the sign-in, and the road forgets
// the token; the codes around them are the service not taking the photo.
TEST_F(ShareFailureTest, FlickrsRefusedCodesAreNinetySixToAHundred) {
  for (long code = 95; code <= 101; ++code) {
    SCOPED_TRACE(code);
    const plat::Error error(share::flickr::kFKFlickrAPIServiceErrorDomain, code);
    const bool refused = code >= 96 && code <= 100;
    EXPECT_EQ(VXShareFailure::isRefusedSignIn(error), refused);
    EXPECT_EQ(VXShareFailure::sentence("Flickr", VXShareStep::Upload, error),
              refused ? "Flickr refused the sign-in. Share again to sign in anew." : "Flickr did not take the photo.");
  }
}

// Forbidden (403) is the service not taking the photo, and the sign-in
// stands; too many requests (429) is the service asking to wait. The same
// for the three services, whatever shape their errors have.
TEST_F(ShareFailureTest, ForbiddenAndTooManyRequestsReadAlikeForEveryService) {
  namespace fk = share::flickr;
  auto flickr = [](long status) {
    return std::make_pair("Flickr", plat::Error(fk::kFKFlickrAPIRequestErrorDomain,
                                                fk::FKFlickrAPIRequestFaultyXMLResponseError,
                                                {{fk::kFKHTTPStatusCodeKey, plat::Value(int64_t(status))}}));
  };
  auto dropbox = [](long status) { return std::make_pair("Dropbox", plat::Error(share::dropbox::kDRErrorDomain, status)); };
  auto tumblr = [](long status) { return std::make_pair("Tumblr", plat::Error(tumblr::kTBRequestFailedDomain, status)); };
  struct Case {
    std::pair<const char*, plat::Error> failure;
    const char* sentence;
  } cases[] = {
      {flickr(403), "%@ did not take the photo."},
      {dropbox(403), "%@ did not take the photo."},
      {tumblr(403), "%@ did not take the photo."},
      {flickr(429), "%@ is not working right now. Try again later."},
      {dropbox(429), "%@ is not working right now. Try again later."},
      {tumblr(429), "%@ is not working right now. Try again later."},
  };
  for (const auto& c : cases) {
    const auto& [service, error] = c.failure;
    SCOPED_TRACE(std::string(service) + " " + error.description());
    std::string expected = c.sentence;
    expected.replace(expected.find("%@"), 2, service);
    EXPECT_EQ(VXShareFailure::sentence(service, VXShareStep::Upload, error), expected);
    EXPECT_FALSE(VXShareFailure::isRefusedSignIn(error)) << "the token stays";
  }
}

TEST_F(ShareFailureTest, TheLogKeepsABoundedExcerptWithoutTokens) {
  // A token step's whole reply rides in the error: two megabytes of it.
  const std::string reply = "oauth_token=REQTOKEN&oauth_token_secret=REQSECRET&oauth_verifier=VERIFIER&" +
                            std::string(2'000'000, 'x');
  plat::Error error(share::flickr::kFKFlickrAPIRequestErrorDomain, share::flickr::FKFlickrAPIRequestOAuthError,
                    {{"OAuthError", plat::Value(reply)}});
  plat::LogCapture log;
  VXShareFailure::log("VXFlickrShareRoad", "kFetchRequestTokenStep", error);
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string line = log.lines().front();
  EXPECT_LT(line.size(), 4 * plat::UrlReplyCollector::kExcerptBytes);
  EXPECT_NE(line.find("com.vexlo.flickr.FKFlickrAPIRequestErrorDomain 2147418116"), std::string::npos) << line;
  EXPECT_NE(line.find("bytes in all"), std::string::npos) << line;
  for (const char* secret : {"REQTOKEN", "REQSECRET", "VERIFIER"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
