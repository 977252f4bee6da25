/*
 * Tests how NetHTTPRequest answers authentication challenges from a loopback server that wants
 * user ann with password pw. The run helper builds a request with a fresh Recorder as delegate,
 * lets the caller configure both, and drives it to its end on the test loop. It then checks that
 * exactly one of finished or failed was reported. The cases cover own credentials, the delegate's
 * answer, session reuse, an unsupported scheme, cancelling mid-question and redirects to another
 * host.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/NetHTTPRequest.h"
#include "platform/core/Digest.h"
#include "platform/net/HttpAuthentication.h"
#include "support/net/LoopbackHttpServer.h"
#include "net/http/RequestHarness.h"

using net::NetHTTPRequest;
using nettest::Recorder;
using vxtest::LoopbackHttpServer;
using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

namespace {

using plat::md5Hex;

// Pulls key's value out of an Authorization header: up to the closing quote if the value starts
// with one, else up to the next comma or the end. For example, username="ann" yields ann; a
// missing key yields an empty string.
std::string field(const std::string& header, const std::string& key) {
  size_t at = header.find(key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 1;
  bool quoted = header[at] == '"';
  size_t end = header.find(quoted ? '"' : ',', at + (quoted ? 1 : 0));
  return header.substr(at + (quoted ? 1 : 0), end - at - (quoted ? 1 : 0));
}

// Wants user "ann" with password "pw": by Basic on /basic, by Digest elsewhere.
LoopbackResponse answer(const LoopbackRequest& r) {
  std::string auth = r.header("Authorization");
  if (r.path() == "/basic") {
    if (auth == plat::HttpAuthentication::basicHeaderValue("ann", "pw")) return LoopbackResponse::text("in");
    return LoopbackResponse::basicChallenge("vexlo");
  }
  // Recomputes the digest from the fields the client sent, with realm vexlo and nonce n0nce, and
  // accepts only an exact match of the response field; anything else gets a fresh Digest
  // challenge.
  if (auth.rfind("Digest ", 0) == 0 && field(auth, "username") == "ann") {
    std::string ha1 = md5Hex("ann:vexlo:pw"), ha2 = md5Hex(r.method + ":" + field(auth, "uri"));
    std::string expected = md5Hex(ha1 + ":n0nce:" + field(auth, "nc") + ":" + field(auth, "cnonce") + ":auth:" + ha2);
    if (field(auth, "response") == expected) return LoopbackResponse::text("digest in");
  }
  return LoopbackResponse::digestChallenge("vexlo", "n0nce");
}

class AuthTest : public vxtest::VexloTest {
 protected:
  LoopbackHttpServer server{answer};
  std::shared_ptr<Recorder> rec;

  std::shared_ptr<NetHTTPRequest> run(const std::string& path, const std::function<void(NetHTTPRequest&, Recorder&)>& setup) {
    rec = std::make_shared<Recorder>();
    auto req = nettest::makeRequest(server.url(path), rec);
    setup(*req, *rec);
    nettest::runToEnd(loop(), *req, *rec);
    // finished and failed are counts, so their sum must be exactly one report.
    EXPECT_EQ(rec->finished + rec->failed, 1);
    return req;
  }
  void SetUp() override { NetHTTPRequest::clearSession(); }
};

TEST_F(AuthTest, ChallengesWithAndWithoutCredentials) {
  struct Case {
    const char* path;
    const char* user;
    const char* password;
    const char* delegateUser;
    long code;
    int asked;
  } cases[] = {
      {"/basic", "", "", "", 3, 1},          // nobody answers
      {"/basic", "ann", "pw", "", 0, 0},     // own credentials
      {"/digest", "ann", "pw", "", 0, 0},    // Digest with own credentials
      {"/basic", "ann", "bad", "", 3, 1},    // rejected, nobody answers
      {"/digest", "", "", "ann", 0, 1},      // the delegate supplies them
      {"/basic", "ann", "bad", "ann", 0, 1}, // rejected, then the delegate's answer
  };
  // asked counts how often the delegate was asked; code 3 with Authentication needed is how an
  // unanswered challenge ends, and the last row shows rejected own credentials falling back to the
  // delegate.
  for (const auto& c : cases) {
    NetHTTPRequest::clearSession();
    run(c.path, [&](NetHTTPRequest& r, Recorder& d) {
      // Persistence and preemptive sending are off, so every case answers a real challenge with
      // only what the case gives.
      r.setUseSessionPersistance(false);
      r.setShouldPresentCredentialsBeforeChallenge(false);
      r.setUsername(c.user);
      r.setPassword(c.password);
      d.answerUser = c.delegateUser;
      d.answerPassword = "pw";
    });
    EXPECT_EQ(rec->code(), c.code) << c.path << " " << c.user << "/" << c.password << "/" << c.delegateUser;
    EXPECT_EQ(rec->asked, c.asked) << c.path << " " << c.user << "/" << c.password << "/" << c.delegateUser;
    if (c.code == 3) {
      EXPECT_EQ(rec->error->localizedDescription(), "Authentication needed");
    }
  }
}

TEST_F(AuthTest, AcceptedCredentialsAreSentPreemptivelyNext) {
  run("/basic", [](NetHTTPRequest& r, Recorder&) {
    r.setUsername("ann");
    r.setPassword("pw");
  });
  EXPECT_EQ(rec->code(), 0);
  size_t before = server.requestCount();
  // No credentials are set here: the second request relies on what the session kept from the
  // first.
  run("/basic", [](NetHTTPRequest&, Recorder&) {});
  EXPECT_EQ(rec->code(), 0);
  // One request, already carrying the header: no challenge round.
  EXPECT_EQ(server.requestCount(), before + 1);
  EXPECT_EQ(server.requests().back().header("Authorization"), plat::HttpAuthentication::basicHeaderValue("ann", "pw"));
}

TEST_F(AuthTest, UnsupportedSchemeFailsWithItsCode) {
  LoopbackResponse ntlm = LoopbackResponse::text("no", 401);
  // A 401 offering only NTLM; even with user, password and domain set, the request fails with code
  // 7.
  ntlm.headers.emplace_back("WWW-Authenticate", "NTLM");
  server.route("/ntlm", ntlm);
  run("/ntlm", [](NetHTTPRequest& r, Recorder&) {
    r.setUsername("ann");
    r.setPassword("pw");
    r.setDomain("CORP");
  });
  EXPECT_EQ(rec->code(), 7);
  EXPECT_EQ(rec->error->localizedDescription(), "Failed to get authentication object from response headers");
}

TEST_F(AuthTest, CancelWhileTheDelegateIsAskedDoesNotWait) {
  struct Silent : Recorder {
    // Holds the request so it stays alive while the answer is pending; it is released at the end.
    std::shared_ptr<NetHTTPRequest> pending;
    bool authenticationNeededForRequest(NetHTTPRequest& r) override {
      ++asked;
      pending = std::static_pointer_cast<NetHTTPRequest>(r.shared_from_this());
      return true;  // answers later (never)
    }
  };
  auto silent = std::make_shared<Silent>();
  rec = silent;
  auto req = nettest::makeRequest(server.url("/basic"), rec);
  req->startAsynchronous();
  ASSERT_TRUE(loop().runUntil([&] { return silent->asked == 1; }, 10));
  // The worker posted the question just before it began to wait for the
  // answer; give it ample time to be there.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto start = std::chrono::steady_clock::now();
  // cancel must return within 100 ms rather than block on the worker waiting for the delegate.
  req->cancel();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(rec->code(), 4);
  // The worker waiting for the answer is woken and ends without one.
  EXPECT_TRUE(loop().runUntil([&] { return static_cast<plat::Operation&>(*req).isFinished(); }, 10));
  EXPECT_EQ(rec->failed, 1);
  silent->pending.reset();
}

// The request's own user name and password are for the host it was made
// for. Sent ahead of a challenge they keep the request on that origin (a
// redirect elsewhere is the answer); not yet sent, the request goes on but
// neither sends them there nor answers that host's challenge with them.
TEST_F(AuthTest, OwnCredentialsStayBehindOnRedirectToAnotherHost) {
  server.route("/near", LoopbackResponse::redirect(302, "/basic"));
  // Reaches the same server under the name localhost, a different host from the one the request
  // was made for.
  server.route("/away", LoopbackResponse::redirect(302, server.url("/basic", "localhost")));
  const std::string sent = plat::HttpAuthentication::basicHeaderValue("ann", "pw");
  struct Case {
    const char* path;
    bool presentedFirst;
    size_t requests;
    std::string secondAuthorization;
    long code;
    int status;
  } cases[] = {{"/near", true, 2, sent, 0, 200},
               {"/away", true, 1, "", 0, 302},
               {"/away", false, 2, "", 3, 401}};
  // /near stays on the origin, so the preemptive header goes with both requests. /away with the
  // header sent first stops at the 302 after one request. /away without it follows the redirect,
  // is challenged there and fails with code 3 and status 401.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.presentedFirst ? " presented first" : " on challenge"));
    NetHTTPRequest::clearSession();
    size_t before = server.requestCount();
    auto req = run(c.path, [&](NetHTTPRequest& r, Recorder&) {
      r.setUsername("ann");
      r.setPassword("pw");
      r.setShouldPresentCredentialsBeforeChallenge(c.presentedFirst);
    });
    EXPECT_EQ(rec->code(), c.code);
    EXPECT_EQ(req->responseStatusCode(), c.status);
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), before + c.requests);
    EXPECT_EQ(reqs[before].header("Authorization"), c.presentedFirst ? sent : "");
    for (size_t i = before + 1; i < reqs.size(); ++i)
      EXPECT_EQ(reqs[i].header("Authorization"), c.secondAuthorization) << "request " << i - before;
  }
}

}  // namespace
