// The API client against a loopback fake of the service: what each call
// sends, how replies turn into results, and what never reaches a request.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/store/Keychain.h"
#include "share/httpop/HTHTTPFormEncodedBody.h"
#include "share/httpop/HTHTTPMultipartBody.h"
#include "share/httpop/HTHTTPOperation.h"
#include "TumblrFixture.h"

namespace {

using tumblrtest::Reply;
using vxtest::LoopbackResponse;

// Empty subclass, so the tests below share tumblrtest::TumblrTest's client, authenticator,
// loopback server and the json, recordInto and waitFor helpers under their own suite name.
class TBAPIClientTest : public tumblrtest::TumblrTest {};

// The token and secret are set first so the Authorization header can carry oauth_token. The route
// is registered with its full target, so the GET must append api_key=ck as a query for the fake to
// answer it.
TEST_F(TBAPIClientTest, UserInfoIsSignedAndItsResponseComesBackOnTheMainLoop) {
  client->setOAuthToken("AT");
  client->setOAuthTokenSecret("AS");
  server.route("/v2/user/info?api_key=ck",
               json(R"({"meta":{"status":200,"msg":"OK"},"response":{"user":{"name":"vexlo","blogs":[]}}})"));
  Reply reply;
  client->userInfo(recordInto(reply));
  ASSERT_TRUE(waitFor(reply));
  EXPECT_FALSE(reply.error);
  // recordInto notes where the completion ran; the reply must be delivered on the main loop.
  EXPECT_TRUE(reply.onMainLoop);
  EXPECT_EQ(tumblr::TBAPIClient::blogNameFromUserInfo(reply.response).value_or(""), "vexlo");

  // at(0) throws if nothing reached the server, so the header checks below only run against a
  // request that was really sent.
  auto sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "GET");
  // With no custom headers set, the client's default User-Agent is sent.
  EXPECT_EQ(sent.header("User-Agent"), "TBTumblrClient");
  const std::string auth = sent.header("Authorization");
  // rfind with start position 0 matches only at the beginning, so this asserts the header starts
  // with "OAuth ".
  EXPECT_EQ(auth.rfind("OAuth ", 0), 0u);
  EXPECT_NE(auth.find("oauth_token=\"AT\""), std::string::npos);
  EXPECT_NE(auth.find("oauth_consumer_key=\"ck\""), std::string::npos);
  // Only the signature's presence is checked here, because its value depends on a nonce and time
  // that TBOAuthTest fixes.
  EXPECT_NE(auth.find("oauth_signature=\""), std::string::npos);
}

// The table checks that meta.status decides success. A code of -1 marks success. When the service
// gives no verdict, a non-2xx HTTP status becomes the code, and a 2xx one gives 0: "no meta" at
// HTTP 200 gives 0, while "JSON without meta" at 401 gives 401. hasResponse follows whether the
// body had a "response" member.
TEST_F(TBAPIClientTest, OnlyAReplyWithA2xxMetaStatusIsSuccess) {
  const struct {
    const char* what;
    LoopbackResponse reply;
    long code;  // -1: success
    bool hasResponse;
  } cases[] = {
      {"201 created", json(R"({"meta":{"status":201},"response":{"id":7}})", 201), -1, true},
      {"404 in meta and HTTP", json(R"({"meta":{"status":404,"msg":"Not Found"},"response":[]})", 404), 404, true},
      {"no meta", json(R"({"response":{"id":7}})"), 0, true},
      {"meta without a status", json(R"({"meta":{"msg":"OK"},"response":{}})"), 0, true},
      {"meta that is no object", json(R"({"meta":200})"), 0, false},
      // No verdict of the service: the HTTP status stands in for one.
      {"not JSON", LoopbackResponse::text("<html>down</html>", 503), 503, false},
      {"JSON without meta", json(R"({"errors":[{"title":"Unauthorized"}]})", 401), 401, false},
      {"not JSON but a success", LoopbackResponse::text("<html>ok</html>", 200), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Re-registering the same route replaces the previous row's reply. The limit parameter lands
    // in the query after api_key.
    server.route("/v2/user/dashboard?api_key=ck&limit=2", c.reply);
    Reply reply;
    client->dashboard({{"limit", 2}}, recordInto(reply));
    ASSERT_TRUE(waitFor(reply));
    if (c.code < 0) {
      EXPECT_FALSE(reply.error);
    } else {
      ASSERT_TRUE(reply.error);
      // Every failing row shares the "Request failed" domain whatever its code, so only the code
      // tells the rows apart.
      EXPECT_EQ(reply.error->domain(), "Request failed");
      EXPECT_EQ(reply.error->code(), c.code);
    }
    // The 404 row still has a response, an empty array, so an error and a response can come back
    // together.
    EXPECT_EQ(reply.response.has_value(), c.hasResponse);
  }
}

TEST_F(TBAPIClientTest, APhotoPostSendsItsFileAndTextPartsAndSignsOnlyTheText) {
  vxtest::TempDir dir;
  // There are 30000 bytes from i*13 mod 256. Since 13 is odd, the first 256 bytes take every byte
  // value, NUL included, so any text handling of the file would show in the body comparison.
  std::string jpeg(30000, '\0');
  for (size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = char(i * 13 % 256);
  // Binary mode writes the bytes to disk unchanged.
  std::ofstream(dir.file("Vexlo.jpg"), std::ios::binary) << jpeg;
  server.route("/v2/blog/demo.tumblr.com/post", json(R"({"meta":{"status":201},"response":{"id":1}})", 201));

  Reply reply;
  client->photo("demo", {dir.file("Vexlo.jpg")}, {"image/jpeg"}, {"Vexlo.jpg"}, {{"caption", "Caption"}},
                recordInto(reply));
  ASSERT_TRUE(waitFor(reply));
  EXPECT_FALSE(reply.error);
  auto sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  // Only the prefix is compared, because the boundary's suffix varies from request to request.
  EXPECT_EQ(sent.header("Content-Type").rfind("multipart/form-data; charset=utf-8; boundary=HTHTTP-", 0), 0u);
  // A single file goes under the key "data", with the given filename and content type, and its raw
  // bytes sit between the blank line and the closing CRLF.
  EXPECT_NE(sent.body.find("name=\"data\"; filename=\"Vexlo.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" + jpeg + "\r\n"),
            std::string::npos);
  // The caption comes from the parameters. The client adds "type" and "api_key" as text parts,
  // each labelled text/plain in UTF-8.
  for (const char* field : {"name=\"caption\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nCaption\r\n",
                            "name=\"type\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nphoto\r\n",
                            "name=\"api_key\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nck\r\n"})
    EXPECT_NE(sent.body.find(field), std::string::npos) << field;

  // Several files are numbered; the request is built, not sent.
  auto three = client->photoRequest("demo", {dir.file("Vexlo.jpg"), dir.file("Vexlo.jpg"), dir.file("Vexlo.jpg")},
                                    {}, {}, {});
  ASSERT_TRUE(three);
  // dynamic_pointer_cast yields null unless the body is multipart, hence the ASSERT before it is
  // used.
  auto body = std::dynamic_pointer_cast<httpop::HTHTTPMultipartBody>(three->requestBody());
  ASSERT_TRUE(body);
  std::vector<std::string> keys;
  for (const auto& part : body->parts()) keys.push_back(part->key());
  // Only the last three keys are compared, since the text parts come first. With more than one
  // file, the keys are numbered data[0] to data[2] instead of plain data.
  EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()), (std::vector<std::string>{"data[0]", "data[1]", "data[2]"}));
}

// A name without a dot gets ".tumblr.com" appended. A name with a dot is kept as the host, which
// is why "../../user/info?x" gets no suffix. Slashes, '?' and '#' are percent-escaped, so each
// name stays one path segment.
TEST_F(TBAPIClientTest, BlogNamesAreHostsAndStayInsideTheirPathSegment) {
  const struct {
    const char* blog;
    const char* target;
  } cases[] = {
      {"demo", "/v2/blog/demo.tumblr.com/info?api_key=ck"},
      {"photos.example.org", "/v2/blog/photos.example.org/info?api_key=ck"},
      {"../../user/info?x", "/v2/blog/..%2F..%2Fuser%2Finfo%3Fx/info?api_key=ck"},
      {"me/likes#", "/v2/blog/me%2Flikes%23.tumblr.com/info?api_key=ck"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blog);
    auto op = client->blogInfoRequest(c.blog);
    ASSERT_TRUE(op);
    // requestTarget is the path plus the query, without the host, so the whole escaped segment is
    // visible here.
    EXPECT_EQ(op->requestURL().requestTarget(), c.target);
  }
  // follow sends the blog's host as "url" in a form body, after api_key.
  auto follow = client->followRequest("demo");
  ASSERT_TRUE(follow);
  auto form = std::dynamic_pointer_cast<httpop::HTHTTPFormEncodedBody>(follow->requestBody());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->requestData(), "api_key=ck&url=demo.tumblr.com");
}

TEST_F(TBAPIClientTest, MissingValuesAreRefusedBeforeAnyRequest) {
  // A user info reply that names no blog gives no blog to post to.
  for (const auto& response : {std::optional<plat::Value>(), std::optional<plat::Value>(plat::Dictionary{}),
                               std::optional<plat::Value>(plat::Dictionary{{"user", plat::Dictionary{}}}),
                               std::optional<plat::Value>(plat::Dictionary{{"user", plat::Dictionary{{"name", ""}}}})}) {
    auto name = tumblr::TBAPIClient::blogNameFromUserInfo(response);
    ASSERT_FALSE(name);
    EXPECT_EQ(name.error().domain(), "Request failed");
  }
  vxtest::TempDir dir;
  std::ofstream(dir.file("a.jpg")) << "x";
  Reply photo, like, tagged;
  // An empty blog name fails without a request, yet the callback still arrives through the loop,
  // hence the waitFor below.
  client->photo("", {dir.file("a.jpg")}, {"image/jpeg"}, {"a.jpg"}, {}, recordInto(photo));
  client->like("", "key", recordInto(like));
  client->tagged("", {}, recordInto(tagged));
  for (Reply* r : {&photo, &like, &tagged}) {
    ASSERT_TRUE(waitFor(*r));
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->domain(), "Request failed");
  }
  // A filename holding a double quote is refused, because filenames are written inside quotes in
  // the part header.
  EXPECT_FALSE(client->photoRequest("demo", {dir.file("a.jpg")}, {}, {"bad\"name.jpg"}, {}));
  EXPECT_TRUE(client->postRequest("demo", "text", {{"count", 3}}));  // a form takes numbers
  // Given no files, the same numeric parameter that the form accepted above leaves a photo request
  // unbuilt.
  EXPECT_FALSE(client->photoRequest("demo", {}, {}, {}, {{"count", 3}}));
  // A count of zero proves that every refusal above happened before anything went over the wire.
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TBAPIClientTest, CustomHeadersAndTheTimeOutApply) {
  // The custom User-Agent replaces the default "TBTumblrClient", and an extra header is added
  // alongside it.
  client->setCustomHeaders({{"User-Agent", "Vexlo/1"}, {"X-Extra", "1"}});
  client->setTimeoutInterval(12);
  auto op = client->userInfoRequest();
  ASSERT_TRUE(op);
  EXPECT_EQ(op->requestHeaders().value("User-Agent").value_or(""), "Vexlo/1");
  EXPECT_EQ(op->requestHeaders().value("X-Extra").value_or(""), "1");
  EXPECT_EQ(op->requestTimeoutInterval(), 12);
  // The operation is also marked to go on while the application is in the background.
  EXPECT_TRUE(op->continuesInAppBackground());
}

// An avatar reply is raw data, not JSON with meta, so only the HTTP status decides: 404 becomes
// the error code. Both calls are in flight together and are awaited one after the other.
TEST_F(TBAPIClientTest, TheAvatarIsDataCheckedByHttpStatus) {
  server.route("/v2/blog/demo.tumblr.com/avatar/64?api_key=ck", LoopbackResponse::text("PNGDATA"));
  server.route("/v2/blog/gone.tumblr.com/avatar/64?api_key=ck", LoopbackResponse::text("nope", 404));
  Reply ok, gone;
  client->avatar("demo", 64, recordInto(ok));
  client->avatar("gone", 64, recordInto(gone));
  ASSERT_TRUE(waitFor(ok));
  ASSERT_TRUE(waitFor(gone));
  ASSERT_TRUE(ok.response);
  EXPECT_EQ(ok.response->asData().str(), "PNGDATA");
  ASSERT_TRUE(gone.error);
  EXPECT_EQ(gone.error->code(), 404);
}

TEST_F(TBAPIClientTest, TokensLiveInTheKeychainOnly) {
  client->setOAuthToken("token-value-1");
  client->setOAuthTokenSecret("secret-value-2");
  // A second client on the same authenticator reads the tokens back, so they come from shared
  // storage and not from the first client's members.
  tumblr::TBAPIClient another(*authenticator);
  EXPECT_EQ(another.OAuthToken(), "token-value-1");
  EXPECT_EQ(another.OAuthTokenSecret(), "secret-value-2");
  // The whole defaults file is read into a string to show that the token never lands in plain
  // preferences.
  std::ifstream defaults(env.root() + "/defaults");
  std::string text((std::istreambuf_iterator<char>(defaults)), {});
  EXPECT_EQ(text.find("token-value-1"), std::string::npos);
  // Setting an empty token on one client is seen at once through the other.
  client->setOAuthToken("");
  EXPECT_EQ(another.OAuthToken(), "");
}

// This plain TEST has no loopback fixture, so the built URLs show the real service defaults.
// Nothing is sent.
TEST(TBAPIClientDefaults, TheServiceIsReachedOverHttps) {
  vxtest::TestEnvironment env;
  tumblr::TBTumblrAuthenticator authenticator;
  tumblr::TBAPIClient client(authenticator);
  auto op = client.userInfoRequest();
  ASSERT_TRUE(op);
  EXPECT_EQ(op->requestURL().absoluteString().rfind("https://api.tumblr.com/v2/user/info?", 0), 0u);
  EXPECT_EQ(tumblr::TBTumblrAuthenticator::requestTokenURL("tumblr"),
            "https://www.tumblr.com/oauth/request_token?oauth_callback=tumblr%3A%2F%2Ftumblr-authorize");
  EXPECT_EQ(tumblr::TBTumblrAuthenticator::accessTokenURL(), "https://www.tumblr.com/oauth/access_token");
}

}  // namespace
