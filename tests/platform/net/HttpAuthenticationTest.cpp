#include "platform/net/HttpAuthentication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Digest.h"

using plat::HttpAuthentication;
using plat::HttpCredentials;
using plat::HttpHeaders;

namespace {

// The fields of a Digest answer as the proxy reads them: quoted strings
// unescaped, every field kept (a repeated name shows as two).
std::multimap<std::string, std::string> fieldsAsReceived(const std::string& answer) {
  std::multimap<std::string, std::string> out;
  EXPECT_EQ(answer.rfind("Digest ", 0), 0u) << answer;
  size_t i = 7;
  while (i < answer.size()) {
    while (i < answer.size() && (answer[i] == ' ' || answer[i] == ',')) ++i;
    const size_t eq = answer.find('=', i);
    if (eq == std::string::npos) break;
    const std::string name = answer.substr(i, eq - i);
    std::string value;
    i = eq + 1;
    if (i < answer.size() && answer[i] == '"') {
      for (++i; i < answer.size() && answer[i] != '"'; ++i) {
        if (answer[i] == '\\') ++i;
        value += answer[i];
      }
      ++i;
    } else {
      const size_t end = std::min(answer.find(',', i), answer.size());
      value = answer.substr(i, end - i);
      i = end;
    }
    out.emplace(name, value);
  }
  return out;
}

// The one value of `name`, or "<absent>".
std::string one(const std::multimap<std::string, std::string>& fields, const std::string& name) {
  auto found = fields.find(name);
  return found == fields.end() ? "<absent>" : found->second;
}

std::shared_ptr<HttpAuthentication> challengeOf(const std::vector<std::string>& offers) {
  HttpHeaders headers;
  for (const auto& offer : offers) headers.add("Proxy-Authenticate", offer);
  return HttpAuthentication::fromResponse(headers, true);
}

// Each value echoed goes back as one quoted string: what the challenge
// escaped (a quote, a backslash) cannot close the string and open a field.
TEST(HttpAuthentication, ADigestAnswerEscapesEveryValueItEchoes) {
  auto challenge = challengeOf({R"(Digest realm="gate\", username=\"admin", nonce="n\"1\\", opaque="o\"p\\q", qop="auth")"});
  ASSERT_TRUE(challenge && challenge->isValid());
  EXPECT_EQ(challenge->realm(), R"(gate", username="admin)");
  const HttpCredentials login{R"(ann "the" \ admin)", "pw", ""};
  HttpHeaders answer;
  ASSERT_TRUE(challenge->apply(answer, "CONNECT", "shop.example.com:443", login));
  auto f = fieldsAsReceived(*answer.value("Proxy-Authorization"));
  EXPECT_EQ(f.count("username"), 1u) << *answer.value("Proxy-Authorization");
  for (const char* name : {"realm", "nonce", "opaque", "uri", "response", "cnonce", "nc", "qop"})
    EXPECT_EQ(f.count(name), 1u) << name;
  EXPECT_EQ(one(f, "username"), login.user);
  EXPECT_EQ(one(f, "realm"), R"(gate", username="admin)");
  EXPECT_EQ(one(f, "nonce"), R"(n"1\)");
  EXPECT_EQ(one(f, "opaque"), R"(o"p\q)");
  // The hash is of the values themselves, not of their escaped form.
  const std::string ha1 = plat::md5Hex(login.user + ":" + one(f, "realm") + ":pw");
  const std::string ha2 = plat::md5Hex("CONNECT:shop.example.com:443");
  EXPECT_EQ(one(f, "response"),
            plat::md5Hex(ha1 + ":" + R"(n"1\)" + ":" + one(f, "nc") + ":" + one(f, "cnonce") + ":auth:" +
                         ha2));
}

// A value that holds CR, LF or NUL once unescaped would split or cut the
// field it is echoed into: that offer is not answered.
TEST(HttpAuthentication, AChallengeValueWithALineBreakOrNulIsNotAnswered) {
  const std::string offers[] = {
      "Digest realm=\"ga\rte\", nonce=\"n1\"",
      "Digest realm=\"gate\", nonce=\"n\\\n1\"",
      std::string("Digest realm=\"gate\", nonce=\"n1\", opaque=\"o\\") + '\0' + "p\"",
      std::string("Basic realm=\"ga") + '\0' + "te\"",
  };
  for (const auto& offer : offers) {
    SCOPED_TRACE(offer);
    auto challenge = challengeOf({offer});
    ASSERT_TRUE(challenge);
    EXPECT_FALSE(challenge->isValid());
    HttpHeaders answer;
    EXPECT_FALSE(challenge->apply(answer, "GET", "http://shop.example.com/", {"ann", "pw", ""}));
    EXPECT_FALSE(answer.contains("Proxy-Authorization"));
    // Offered beside a usable one, it is passed over.
    auto beside = challengeOf({offer, "Basic realm=\"plain\""});
    ASSERT_TRUE(beside && beside->isValid());
    EXPECT_EQ(beside->realm(), "plain");
  }
}

// Of several offers the strongest this platform can answer is answered;
// one of an unknown algorithm, or whose qop has no "auth", is skipped.
TEST(HttpAuthentication, TheStrongestOfferThatCanBeAnsweredIsAnswered) {
  const struct {
    const char* name;
    std::vector<std::string> offers;
    const char* scheme;  // "" when none can be answered
    const char* nonce;
  } cases[] = {
      {"SHA-256 Digest, MD5 Digest, Basic",
       {R"(Digest realm="gate", nonce="sha", algorithm=SHA-256, qop="auth")", R"(Digest realm="gate", nonce="md5", qop="auth")",
        R"(Basic realm="gate")"},
       "Digest", "md5"},
      {"Basic before Digest", {R"(Basic realm="gate")", R"(Digest realm="gate", nonce="md5", algorithm=MD5)"}, "Digest", "md5"},
      {"qop auth-int only", {R"(Digest realm="gate", nonce="int", qop="auth-int")", R"(Basic realm="gate")"}, "Basic", ""},
      {"qop auth among others", {R"(Digest realm="gate", nonce="both", qop="auth-int, auth")"}, "Digest", "both"},
      {"MD5-sess", {R"(Digest realm="gate", nonce="sess", algorithm=MD5-sess)", R"(Basic realm="gate")"}, "Basic", ""},
      {"with qop before without", {R"(Digest realm="gate", nonce="old")", R"(Digest realm="gate", nonce="new", qop=auth)"},
       "Digest", "new"},
      {"SHA-256 alone", {R"(Digest realm="gate", nonce="sha", algorithm=SHA-256)"}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto challenge = challengeOf(c.offers);
    ASSERT_TRUE(challenge);
    HttpHeaders answer;
    const bool answered = challenge->apply(answer, "GET", "http://shop.example.com/", {"ann", "pw", ""});
    ASSERT_EQ(answered, *c.scheme != '\0');
    if (!answered) continue;
    const std::string field = *answer.value("Proxy-Authorization");
    EXPECT_EQ(field.rfind(std::string(c.scheme) + " ", 0), 0u) << field;
    if (std::string(c.scheme) == "Digest") {
      auto f = fieldsAsReceived(field);
      EXPECT_EQ(one(f, "nonce"), c.nonce);
      EXPECT_EQ(one(f, "algorithm"), "MD5");
    }
  }
}

}  // namespace
