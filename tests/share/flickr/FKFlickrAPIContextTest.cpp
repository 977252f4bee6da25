/*
 * Checks how the Flickr API context signs requests and builds endpoint and photo URLs from the
 * host settings. The fixture points the hosts at test domains and fixes the nonce and the clock,
 * so each OAuth signature can be compared with HMAC-SHA1 over a hand-written base string. Legacy
 * signatures are compared with the MD5 hex digest of the secret followed by the sorted name and
 * value pairs. Expected signatures are recomputed with FKSignHMACSHA1Base64 or FKMD5HexDigest
 * instead of being written as fixed digests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "share/flickr/FKFlickrAPIContext.h"
#include "share/flickr/FKUtilities.h"
#include "share/flickr/FlickrTestSettings.h"
#include "support/TestEnvironment.h"

namespace {

using namespace share::flickr;

class FKFlickrAPIContextTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    vxtest::useFlickrHosts(env.root(), "https://api.flickr.test", "https://www.flickr.test");
    context = std::make_unique<FKFlickrAPIContext>("key1", "sec");
    // The expected strings carry only the first eight characters of this nonce, 01234567.
    context->setNonceSource([] { return std::string("0123456789ABCDEF"); });
    // The fixed clock puts oauth_timestamp 1700000000 into every base string.
    context->setClock(std::make_shared<plat::VirtualClock>(1700000000.0));
  }
  std::unique_ptr<FKFlickrAPIContext> context;
};

TEST_F(FKFlickrAPIContextTest, OAuthSignsTheSortedBaseString) {
  struct Case {
    const char* what;
    std::string token, tokenSecret, method, url;
    FKArguments arguments;
    std::string signingKey, base;
  } cases[] = {
      {"REST call with a token", "tok", "toksec", "GET", "https://api.flickr.test/services/rest/",
       {{"method", "flickr.test.login"}}, "sec&toksec",
       "GET&https%3A%2F%2Fapi.flickr.test%2Fservices%2Frest%2F&method%3Dflickr.test.login%26oauth_consumer_key%3Dkey1"
       "%26oauth_nonce%3D01234567%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1700000000%26oauth_token"
       "%3Dtok%26oauth_version%3D1.0"},
      {"request token without any token", "", "", "GET", "https://www.flickr.test/services/oauth/request_token",
       {{"oauth_callback", "vivoruvi://auth"}}, "sec&",
       "GET&https%3A%2F%2Fwww.flickr.test%2Fservices%2Foauth%2Frequest_token&oauth_callback%3Dvivoruvi%253A%252F%252F"
       "auth%26oauth_consumer_key%3Dkey1%26oauth_nonce%3D01234567%26oauth_signature_method%3DHMAC-SHA1"
       "%26oauth_timestamp%3D1700000000%26oauth_version%3D1.0"},
      {"access token: the argument's token wins", "tok", "toksec", "GET",
       "https://www.flickr.test/services/oauth/access_token", {{"oauth_token", "req"}, {"oauth_verifier", "ver"}},
       "sec&toksec",
       "GET&https%3A%2F%2Fwww.flickr.test%2Fservices%2Foauth%2Faccess_token&oauth_consumer_key%3Dkey1%26oauth_nonce"
       "%3D01234567%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1700000000%26oauth_token%3Dreq"
       "%26oauth_verifier%3Dver%26oauth_version%3D1.0"},
      {"upload: values escaped twice, names sorted", "tok", "toksec", "POST", "https://up.flickr.test/services/upload/",
       {{"title", "a b~"}}, "sec&toksec",
       "POST&https%3A%2F%2Fup.flickr.test%2Fservices%2Fupload%2F&oauth_consumer_key%3Dkey1%26oauth_nonce%3D01234567"
       "%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1700000000%26oauth_token%3Dtok%26oauth_version"
       "%3D1.0%26title%3Da%2520b%257E"},
  };
  // The signing key is the consumer secret, "&", then the token secret, so with no token it ends
  // in a bare "&". In the upload case "a b~" becomes a%2520b%257E because it is escaped once as a
  // pair value and again inside the base string.
  for (auto& c : cases) {
    context->setOAuthToken(c.token);
    context->setOAuthTokenSecret(c.tokenSecret);
    // In the access-token case, the argument's oauth_token req replaces the context's tok in the
    // base string, while the key still uses toksec.
    FKArguments signed_ = context->signedOAuthHTTPQueryArguments(c.arguments, c.url, c.method);
    const std::string* signature = FKFindArgument(signed_, "oauth_signature");
    ASSERT_TRUE(signature) << c.what;
    // Because the signature is recomputed from the expected base, any difference in sorting or
    // escaping appears as a mismatch.
    EXPECT_EQ(*signature, FKSignHMACSHA1Base64(c.signingKey, c.base)) << c.what;
  }
}

TEST_F(FKFlickrAPIContextTest, OAuthUrlKeepsTheArgumentsOwnOrder) {
  context->setOAuthToken("tok");
  context->setOAuthTokenSecret("toksec");
  auto url = context->oauthURLFromBaseURL("https://api.flickr.test/services/rest/", "GET",
                                          {{"zeta", "1 2"}, {"method", "flickr.test.login"}});
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path(), "/services/rest/");
  // Unlike the sorted base string, the query keeps the caller's order, zeta before method, then
  // adds the OAuth pairs in a fixed order ending with oauth_signature; a space becomes %20.
  EXPECT_TRUE(url->query().starts_with("zeta=1%202&method=flickr.test.login&oauth_nonce=01234567&oauth_timestamp="
                                       "1700000000&oauth_version=1.0&oauth_signature_method=HMAC-SHA1&oauth_consumer_"
                                       "key=key1&oauth_token=tok&oauth_signature="))
      << url->query();
}

TEST_F(FKFlickrAPIContextTest, LegacySignatureDigestsSecretAndSortedPairs) {
  struct Case {
    std::string key, secret, authToken;
    FKArguments arguments;
    bool escape;
    FKArguments expectedPairs;
    std::string base;
  } cases[] = {
      {"key1", "sec", "", {{"method", "flickr.test.echo"}, {"b", "2 3&"}}, true,
       {{"api_key", "key1"}, {"b", "2%203%26"}, {"method", "flickr.test.echo"}}, "secapi_keykey1b2 3&methodflickr.test.echo"},
      {"key1", "sec", "at", {{"perms", "write"}}, false,
       {{"api_key", "key1"}, {"auth_token", "at"}, {"perms", "write"}}, "secapi_keykey1auth_tokenatpermswrite"},
      {"", "", "", {{"z", "&"}}, false, {{"z", "&"}}, "z&"},
  };
  // Pairs come back sorted by name, with api_key added and auth_token added when set. Escaping
  // affects only the returned values: b "2 3&" is digested raw but returned as 2%203%26. With an
  // empty key and secret, no api_key is added and the digest covers the bare pair "z&".
  for (auto& c : cases) {
    FKFlickrAPIContext legacy(c.key, c.secret);
    legacy.setAuthToken(c.authToken);
    FKArguments expected = c.expectedPairs;
    expected.emplace_back("api_sig", FKMD5HexDigest(c.base));
    EXPECT_EQ(legacy.signedArgumentComponentsFromArguments(c.arguments, c.escape), expected) << c.base;
  }
  // The query escapes x y to x%20y, while the digest covers the raw "secax yapi_keykey1".
  EXPECT_EQ(context->signedQueryFromArguments({{"a", "x y"}}),
            "a=x%20y&api_key=key1&api_sig=" + FKMD5HexDigest("secax yapi_keykey1"));
}

TEST_F(FKFlickrAPIContextTest, EndpointsComeFromTheHostSettings) {
  EXPECT_EQ(context->RESTAPIEndpoint(), "https://api.flickr.test/services/rest/");
  EXPECT_EQ(context->uploadEndpoint(), "https://api.flickr.test/services/upload/");
  // The auth endpoint uses the web host without its www prefix, while upload uses the API host.
  EXPECT_EQ(context->authEndpoint(), "https://flickr.test/services/auth/");
  EXPECT_EQ(context->OAuthRequestTokenEndpoint(), "https://www.flickr.test/services/oauth/request_token");
  EXPECT_EQ(context->OAuthAccessTokenEndpoint(), "https://www.flickr.test/services/oauth/access_token");
  EXPECT_EQ(context->userAuthorizationURLWithRequestToken("req", "write")->absoluteString(),
            "https://www.flickr.test/services/oauth/authorize?oauth_token=req&perms=write");
  // An empty perms is left out of the query.
  EXPECT_EQ(context->userAuthorizationURLWithRequestToken("req", "")->absoluteString(),
            "https://www.flickr.test/services/oauth/authorize?oauth_token=req");
  // The frob is read from the _text entry of a nested dictionary, and the login query is signed
  // over api_key, frob and perms, sorted by name.
  auto login = context->loginURLFromFrobDictionary({{"frob", plat::Dictionary{{"_text", "f1"}}}}, "read");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->absoluteString(), "https://flickr.test/services/auth/?api_key=key1&frob=f1&perms=read&api_sig=" +
                                         FKMD5HexDigest("secapi_keykey1frobf1permsread"));
}

TEST(FKFlickrAPIContextDefaults, EveryEndpointIsHttpsByDefault) {
  vxtest::TestEnvironment env;  // no settings file: the bundle's defaults
  FKFlickrAPIContext context("key1", "sec");
  for (const std::string& endpoint :
       {context.RESTAPIEndpoint(), context.uploadEndpoint(), context.authEndpoint(), context.photoSource(),
        context.photoWebPageSource(), context.OAuthRequestTokenEndpoint(), context.OAuthAccessTokenEndpoint(),
        context.userAuthorizationURLWithRequestToken("t", "write")->absoluteString()})
    EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
  EXPECT_EQ(plat::Settings::shared().value("FlickrApiKey").size(), 32u);
  EXPECT_EQ(plat::Settings::shared().value("FlickrSharedSecret").size(), 16u);
}

TEST_F(FKFlickrAPIContextTest, PhotoAddressesKeepTheSourceScheme) {
  plat::Dictionary photo{{"farm", "5"}, {"server", "12"}, {"id", "34"}, {"secret", "ab"}, {"owner", "u1"}};
  // Farm 5 becomes the host prefix farm5, and a size such as m is joined with an underscore before
  // .jpg.
  EXPECT_EQ(context->photoSourceURLFromDictionary(photo), "https://farm5.static.flickr.test/12/34_ab.jpg");
  EXPECT_EQ(context->photoSourceURLFromDictionary(photo, "m"), "https://farm5.static.flickr.test/12/34_ab_m.jpg");
  photo.erase("farm");
  context->setPhotoSource("http://static.example.test/");
  // The ftp source is ignored, so the http source set just before stays in effect; without a farm,
  // the URL is that source followed by server/id_secret.
  context->setPhotoSource("ftp://ignored/");
  EXPECT_EQ(context->photoSourceURLFromDictionary(photo), "http://static.example.test/12/34_ab.jpg");
  // The web page URL is built from the owner and id under /photos on the web host.
  EXPECT_EQ(context->photoWebPageURLFromDictionary(photo), "https://www.flickr.test/photos/u1/34");
}

}  // namespace
