/*
 * Tests OAuth 1.0 signing: base strings and HMAC-SHA1 signatures, percent escaping, and where the
 * signature goes for GET and POST. It also covers reading parameters back from a ready request,
 * Base64 line breaking, and the URL helpers. The fixture tests cover the credential store, which
 * supplies the protocol pairs and signing keys and mirrors credentials into a per-test keychain.
 * pairs() turns name/value lists into parameters for several tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/store/Keychain.h"
#include "platform/store/SecretStore.h"
#include "share/oauth/OCBase64.h"
#include "share/oauth/OCOAuthCredentialConcreteStore.h"
#include "share/oauth/OCOAuthEncoding.h"
#include "share/oauth/OCOAuthSignatureParameter.h"
#include "share/oauth/OCOAuthURLAdditions.h"
#include "share/oauth/OCOAuthURLRequest.h"
#include "support/TestEnvironment.h"

namespace {

using namespace share::oauth;

// Every parameter built here has a value. A parameter without one, like "flag" below, comes only
// from parsing.
OCURLRequestParameters pairs(std::vector<std::pair<std::string, std::string>> list) {
  OCURLRequestParameters out;
  for (auto& [n, v] : list) out.emplace_back(n, v);
  return out;
}

// The HMAC-SHA1 example of OAuth Core 1.0 (photos.example.net), and the
// base string of requests whose URL and pairs need normalising.
TEST(OCOAuthSigning, BaseStringsAndSignatures) {
  // Base strings join the method, the escaped URL and the escaped parameter string. Pairs with the
  // same name sort by value (x=a before x=b). Values are escaped once in the parameter string and
  // again in the base string, so a space goes to %20 and then to %2520.
  struct Case {
    const char* method;
    const char* url;
    OCURLRequestParameters parameters;
    const char* baseString;
    const char* signingKey;
    const char* signature;  // "" to skip
  } cases[] = {
      {"GET", "http://photos.example.net/photos",
       pairs({{"size", "original"}, {"file", "vacation.jpg"}, {"oauth_version", "1.0"},
              {"oauth_consumer_key", "dpx95u4j0o4d8s18"}, {"oauth_token", "nnpp935s01sl7vtp"},
              {"oauth_timestamp", "1191242096"}, {"oauth_nonce", "kllo9940pd9333jh"},
              {"oauth_signature_method", "HMAC-SHA1"}}),
       "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpx95u4j0o4d8s18%26"
       "oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096%26"
       "oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal",
       "kd94hf93k423kf44&pfkkdhi9sl3r4s00", "tR3+Ty81lMeYAr/Fid0kMTYa/WM="},
      // Scheme and host keep their case; "/" is added only without path and query.
      {"POST", "HTTPS://Api.Example.COM:8443", pairs({{"b", "2"}, {"a", "1"}}),
       "POST&HTTPS%3A%2F%2FApi.Example.COM%3A8443%2F&a%3D1%26b%3D2", "k&", ""},
      // Same names order by value; escapes as RFC 5849 wants them.
      {"GET", "http://h/p", pairs({{"x", "b"}, {"x", "a"}, {"sp ace", "~*&=+/\xC3\xA9"}}),
       "GET&http%3A%2F%2Fh%2Fp&sp%2520ace%3D~%252A%2526%253D%252B%252F%25C3%25A9%26x%3Da%26x%3Db", "k&", ""},
  };
  // The size check holds for every row: HMAC-SHA1 gives 20 bytes, which Base64 writes as
  // ceil(20/3)·4 = 28 characters. Rows without a known signature check only that.
  for (auto& c : cases) {
    OCOAuthURLRequest request(c.url, c.parameters);
    request.setHTTPMethod(c.method);
    auto signedRequest = request.urlRequestSignedWithSecret(c.signingKey, "HMAC-SHA1");
    ASSERT_TRUE(signedRequest) << c.url;
    std::string p = OCURLRequestParameter::parameterStringForParameters(request.parameters());
    EXPECT_EQ(OCOAuthSignatureParameter::signatureBaseStringUsingParameterString(p, request), c.baseString);
    std::string signature = OCOAuthSignatureParameter(p, c.signingKey, request, "HMAC-SHA1").value().value();
    EXPECT_EQ(signature.size(), 28u);
    if (*c.signature) {
      EXPECT_EQ(signature, c.signature);
    }
  }
}

// Only letters, digits and -._~ stay. Every other byte, each UTF-8 byte included, becomes %XX, and
// a space becomes %20 rather than +.
TEST(OCOAuthSigning, EncodingKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(stringByAddingURIPercentEscapes("a b~*&=+/:?#[]@!$'(),;\xC3\xA9-._"),
            "a%20b~%2A%26%3D%2B%2F%3A%3F%23%5B%5D%40%21%24%27%28%29%2C%3B%C3%A9-._");
}

TEST(OCOAuthSigning, RequestsCarryTheSignatureInQueryOrBody) {
  OCOAuthURLRequest get("http://h/p", pairs({{"b", "x y"}, {"a", "1"}}));
  // PLAINTEXT signs with the key itself; in the URL it is escaped, so "cs&ts" appears as cs%26ts.
  // The query pairs come out sorted, a before b.
  auto g = get.urlRequestSignedWithSecret("cs&ts", "PLAINTEXT");
  ASSERT_TRUE(g);
  // PLAINTEXT sends the key itself, encoded once more.
  EXPECT_EQ(g->url.absoluteString(), "http://h/p?a=1&b=x%20y&oauth_signature=cs%26ts");
  EXPECT_TRUE(g->body.empty());

  OCOAuthURLRequest post("http://h/p", pairs({{"a", "1"}}));
  post.setHTTPMethod("POST");
  // POST moves the pairs and signature into a form body. Content-Length is the body's byte count:
  // "a=1&" 4 + "oauth_signature=" 16 + "cs%26" 5 = 25.
  auto p = post.urlRequestSignedWithSecret("cs&", "PLAINTEXT");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->url.absoluteString(), "http://h/p");
  EXPECT_EQ(p->method, "POST");
  EXPECT_EQ(p->body, "a=1&oauth_signature=cs%26");
  EXPECT_EQ(p->headers.value("Content-Length"), "25");
  EXPECT_EQ(p->headers.value("Content-Type"), "application/x-www-form-urlencoded");

  // An unsupported method or signature type throws plat::Exception instead of returning an error,
  // so the try/FAIL pattern checks its name and reason.
  OCOAuthURLRequest put("http://h/p");
  put.setHTTPMethod("PUT");
  try {
    (void)put.urlRequestSignedWithSecret("k", "PLAINTEXT");
    FAIL() << "PUT was signed";
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.name(), "UnhandledHTTPMethodException");
    EXPECT_EQ(e.reason(), "The requested HTTP method, PUT, is not supported");
  }
  try {
    (void)get.urlRequestSignedWithSecret("k", "RSA-SHA1");
    FAIL() << "RSA-SHA1 was signed";
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.name(), "Unsupported Signature Method");
    EXPECT_EQ(e.reason(), "The signature method \"RSA-SHA1\" is not currently support by OCOAuthConnection");
  }
}

TEST(OCOAuthSigning, ReadyRequestsAreReadBack) {
  auto url = plat::Url::parse("https://h/a/b?x=1%202&flag&y=");
  ASSERT_TRUE(url);
  plat::UrlRequest ready(*url);
  ready.method = "POST";
  // The ready request is split into its URL without the query and its decoded parameters.
  OCOAuthURLRequest request(ready);
  EXPECT_EQ(request.url(), "https://h/a/b");
  EXPECT_EQ(request.HTTPMethod(), "POST");
  ASSERT_EQ(request.parameters().size(), 3u);
  EXPECT_EQ(request.parameters()[0].value(), "1 2");
  // "flag" with no "=" has no value, yet it is written back as "flag=".
  EXPECT_FALSE(request.parameters()[1].value());
  EXPECT_EQ(OCURLRequestParameter::parameterStringForParameters(request.parameters()), "x=1%202&flag=&y=");
  // Values are decoded but names stay escaped.
  auto names = OCURLRequestParameter::parametersFromString("a%20b=c%20d");
  EXPECT_EQ(names[0].name(), "a%20b");
  EXPECT_EQ(names[0].value(), "c d");
  // A repeated name keeps its last value, and a name without "=" maps to "".
  EXPECT_EQ(OCURLRequestParameter::parameterDictionaryFromString("a=1&b=&a=2&c"),
            (OCParameterDictionary{{"a", "2"}, {"b", ""}, {"c", ""}}));
  EXPECT_TRUE(OCURLRequestParameter::parametersFromString("").empty());
}

TEST(OCOAuthSigning, Base64BreaksLinesAndRefusesShortBuffers) {
  struct Case {
    size_t bytes;
    size_t length;
    const char* tail;
  } cases[] = {{20, 28, "="}, {54, 74, "\r\n"}, {55, 78, "=="}, {1, 4, "=="}, {0, 0, ""}};
  for (const auto& c : cases) {
    std::vector<uint8_t> in(c.bytes, 0xAB);
    std::string out(100, '?');
    // len passes the buffer's capacity in and comes back as the length written.
    size_t len = out.size();
    ASSERT_TRUE(OCBase64EncodeBytes(in.data(), in.size(), out.data(), &len)) << c.bytes;
    EXPECT_EQ(len, c.length);
    out.resize(len);
    EXPECT_TRUE(out.size() >= strlen(c.tail) && out.compare(out.size() - strlen(c.tail), std::string::npos, c.tail) == 0)
        << c.bytes << ": " << out;
    if (c.bytes == 55) {
      EXPECT_EQ(out.substr(72, 2), "\r\n");
    }
  }
  std::vector<uint8_t> in(20, 1);
  // One short of the 28 characters that 20 bytes need, so encoding fails and leaves both len and
  // the buffer as they were.
  std::string small(27, '?');
  size_t len = small.size();
  EXPECT_FALSE(OCBase64EncodeBytes(in.data(), in.size(), small.data(), &len));
  EXPECT_EQ(len, 27u);
  EXPECT_EQ(small, std::string(27, '?'));
}

TEST(OCOAuthSigning, UrlHelpers) {
  struct IpCase {
    const char* text;
    bool ip;
  } ips[] = {{"1.2.3.4", true}, {"254.0..1", true}, {"1.2.3.255", false}, {"1.2.3", false}, {"1.2.3.a", false},
             {"1.2.3.4.5", false}};
  for (const auto& c : ips) EXPECT_EQ(isIPAddress(c.text), c.ip) << c.text;

  struct DomainCase {
    const char* url;
    const char* domain;
    bool matches;
  } domains[] = {{"http://www.example.com/x", "example.com", true},
                 {"http://example.com/x", ".Example.com", true},
                 {"http://example.com/x", "example.com", false},
                 {"http://notexample.com.evil/x", "example.com", false},
                 {"http://10.0.0.1:80/", "10.0.0.1", true},
                 {"http://10.0.0.1/", "0.0.1", false}};
  for (const auto& c : domains) EXPECT_EQ(domainMatches(c.url, c.domain), c.matches) << c.url << " " << c.domain;

  // The query is cut at the first "?".
  EXPECT_EQ(urlByRemovingQuery("http://h/p?a=1?b"), "http://h/p");
  EXPECT_EQ(urlByAddingParameters("http://h/p?a=1", pairs({{"b", "x y"}})), "http://h/p?a=1&b=x%20y");
  EXPECT_EQ(urlByAddingParameterDictionary("http://h/p", {}), "http://h/p");
  // Parameters are appended to an existing query with "&", but a name already in it ("a") is not
  // added again. An empty dictionary leaves the URL as it is.
  EXPECT_EQ(urlByAddingParameterDictionary("http://h/p?a=q", {{"a", "d"}, {"b", "2"}}), "http://h/p?a=q&b=2");
  EXPECT_EQ(absoluteNormalizedString("http://h?q=1"), "http://h?q=1");
}

class OCOAuthStoreTest : public vxtest::VexloTest {
 protected:
  // The space in the consumer secret lets the tests see it escaped inside signing keys.
  OCOAuthCredentialConcreteStore::Credentials consumer{{kOCOAuthCredentialConsumerKey, "ck"},
                                                       {kOCOAuthCredentialConsumerSecret, "c s"},
                                                       {kOCOAuthSignatureMethod, "PLAINTEXT"}};
  std::shared_ptr<plat::SecretStore> secrets = std::make_shared<plat::SecretStore>(env.root() + "/own-secrets");
  std::shared_ptr<plat::Keychain> keychain = std::make_shared<plat::Keychain>(*secrets);

  // Lists every internet-password item in the keychain, whichever store wrote it.
  std::vector<plat::KeychainItem> items() {
    std::vector<plat::KeychainItem> out;
    (void)keychain->copyMatching(plat::KeychainQuery{plat::KeychainClass::InternetPassword, {}}, out);
    return out;
  }
};

TEST_F(OCOAuthStoreTest, ProtocolPairsAndSigningKey) {
  OCOAuthCredentialConcreteStore store(consumer);
  // The five protocol pairs come in a fixed order, with a 36-character nonce that is new on each
  // call.
  auto p = store.oauthParameters();
  ASSERT_EQ(p.size(), 5u);
  std::vector<std::string> names;
  for (auto& x : p) names.push_back(x.name());
  EXPECT_EQ(names, (std::vector<std::string>{"oauth_consumer_key", "oauth_signature_method", "oauth_timestamp",
                                             "oauth_nonce", "oauth_version"}));
  EXPECT_EQ(p[3].value()->size(), 36u);
  EXPECT_NE(p[3].value(), store.oauthParameters()[3].value());
  // The signing key is the escaped consumer secret, "&", then the escaped token secret, here
  // empty.
  EXPECT_EQ(store.signingKey(), "c%20s&");

  OCOAuthURLRequest request("http://h/p", p);
  auto signedRequest = request.urlRequestSignedWithSecret(store.signingKey(), store.signatureMethod());
  ASSERT_TRUE(signedRequest);
  const std::string url = signedRequest->url.absoluteString();
  // The key is escaped once more as the PLAINTEXT value, so c%20s& becomes c%2520s%26; 27 is the
  // length of the expected suffix.
  EXPECT_EQ(url.substr(url.size() - 27), "&oauth_signature=c%2520s%26");

  store.setRequestToken("rt");
  store.setRequestTokenSecret("rs");
  EXPECT_EQ(store.oauthTokenParameter()->value(), "rt");
  EXPECT_EQ(store.signingKey(), "c%20s&rs");
  store.setAccessToken("at");
  store.setAccessTokenSecret("a&s");
  // With both token kinds set, the access token is the one sent and its secret goes into the key,
  // escaped as a%26s.
  EXPECT_EQ(store.oauthTokenParameter()->value(), "at");
  EXPECT_EQ(store.signingKey(), "c%20s&a%26s");
  store.discardOAuthCredentials();
  EXPECT_FALSE(store.oauthTokenParameter());
  // Only the three consumer entries remain.
  EXPECT_EQ(store.store().size(), 3u);

  store.setVersionParameter(OCURLRequestParameter("oauth_version", std::string("1.0a")));
  // The version parameter given replaces the last pair.
  EXPECT_EQ(store.oauthParameters().back().value(), "1.0a");
}

// Seconds since 1970 pass 2^31 in 2038; the timestamp must not wrap.
TEST_F(OCOAuthStoreTest, TimestampsAreSixtyFourBit) {
  OCOAuthCredentialConcreteStore store(consumer);
  store.setClock(std::make_shared<plat::VirtualClock>(4102444800.75));  // 2100-01-01
  // 4102444800 is past 2^31 = 2147483648, and the .75 is dropped rather than rounded.
  EXPECT_EQ(store.timestamp(), "4102444800");
  EXPECT_EQ(store.oauthTimestampParameter().value(), "4102444800");
}

TEST_F(OCOAuthStoreTest, SignatureDescriptionHidesTheSecret) {
  OCOAuthURLRequest request("http://h/p");
  OCOAuthSignatureParameter signature("", "consumer-secret&token-secret", request, "PLAINTEXT");
  const std::string text = signature.description();
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  // PLAINTEXT's value is the raw key, 15 + 1 + 12 = 28 characters here, and the description shows
  // only that count.
  EXPECT_NE(text.find("oauth_signature[<28 characters>]"), std::string::npos) << text;
  OCURLRequestParameter plain("a", std::string("b"));
  EXPECT_NE(plain.description().find("a=b>"), std::string::npos);
}

TEST_F(OCOAuthStoreTest, CredentialsAreMirroredIntoTheKeychain) {
  // The item's server comes from the host of the API URL and its security domain from the host of
  // the second URL.
  OCOAuthCredentialConcreteStore store(consumer, "https://api.example.com/1/", std::string("https://www.example.com/"));
  store.setKeychain(keychain);
  ASSERT_TRUE(store.setCredential("tok", kOCOAuthCredentialAccessToken));
  ASSERT_TRUE(store.setCredential("tok2", kOCOAuthCredentialAccessToken));  // updates in place
  auto all = items();
  // The second set replaced the first in place, leaving a single item.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].data.str(), "tok2");
  EXPECT_EQ(all[0].attributes.at(plat::keychain::kServer), plat::Value("api.example.com"));
  EXPECT_EQ(all[0].attributes.at(plat::keychain::kSecurityDomain), plat::Value("www.example.com"));
  EXPECT_EQ(all[0].attributes.at(plat::keychain::kAccount), plat::Value(kOCOAuthCredentialAccessToken));
  EXPECT_EQ(all[0].attributes.at(plat::keychain::kType), plat::Value(1868658036));
  EXPECT_EQ(store.findValueFromKeychainUsingName(kOCOAuthCredentialAccessToken), "tok2");

  // Token setters keep values in memory; clearing one deletes its item.
  store.setAccessTokenSecret("s");
  EXPECT_EQ(items().size(), 1u);
  store.setAccessToken(std::nullopt);
  // Clearing the access token deletes its item. The secret set just before stayed in memory and
  // added no item.
  EXPECT_TRUE(items().empty());

  // A store without a keychain identity never touches the keychain, so it
  // cannot delete another store's items.
  ASSERT_TRUE(store.setCredential("keep", kOCOAuthCredentialSessionHandle));
  // Built without the two URLs, this store skips the keychain but still reports success.
  OCOAuthCredentialConcreteStore anonymous(consumer);
  anonymous.setKeychain(keychain);
  ASSERT_TRUE(anonymous.setCredential("x", kOCOAuthCredentialSessionHandle));
  ASSERT_TRUE(anonymous.removeCredentialNamed(kOCOAuthCredentialSessionHandle));
  anonymous.discardOAuthCredentials();
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].data.str(), "keep");
}

// A keychain that cannot be written is reported to the caller; the value
// stays in memory and nothing is thrown.
TEST_F(OCOAuthStoreTest, KeychainFailuresComeBackAsErrors) {
  vxtest::TempDir dir;
  plat::SecretStore broken(dir.file("not-a-folder") + "/secrets");
  {
    // A plain file where the secret store's folder should be makes every keychain write fail.
    std::FILE* f = std::fopen(dir.file("not-a-folder").c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
  }
  OCOAuthCredentialConcreteStore store(consumer, "https://api.example.com/", std::nullopt);
  store.setKeychain(std::make_shared<plat::Keychain>(broken));
  auto saved = store.setCredential("tok", kOCOAuthCredentialAccessToken);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().domain(), kOCOAuthKeychainErrorDomain);
  EXPECT_EQ(saved.error().code(), -25291);
  EXPECT_EQ(saved.error().localizedDescription(), "Keychain Not Available: Keychain Access Not Currently Available");
  EXPECT_EQ(store.accessToken(), "tok");
}

}  // namespace
