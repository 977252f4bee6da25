/*
 * Tests the incremental HTTP response parser. It covers body framing by length, by chunking or by
 * connection close under any slicing of the input, along with status and head fields and 64-bit
 * lengths. It also covers responses to HEAD, limits on head size and header count, and limits on
 * interim responses. The last test checks that a bare CR in a challenge value never reaches the
 * Proxy-Authorization answer built from the parsed headers. The run helper feeds fixed slices,
 * acts on each returned event, and reports the connection closed once all input is used and the
 * parser still needs more.
 */
#include "platform/net/HttpResponseParser.h"

#include <gtest/gtest.h>

#include "platform/net/HttpAuthentication.h"

using plat::HttpResponseParser;
using Event = HttpResponseParser::Event;

namespace {

// ok is set only when the response completed with no error; body is every Body event joined.
struct Parsed {
  bool ok = false;
  bool sawHead = false;
  bool complete = false;
  std::string body;
  std::string error;
};

// Feeds `wire` in slices of `step` bytes, then reports a close when `close`.
Parsed run(HttpResponseParser& p, const std::string& wire, size_t step, bool close = true) {
  Parsed r;
  size_t pos = 0;
  // A feed may use fewer bytes than it was given, so pos moves by consumed, not by n. Once pos
  // reaches the end, n is 0.
  while (!r.complete && r.error.empty()) {
    size_t n = std::min(step, wire.size() - pos);
    const auto* data = reinterpret_cast<const uint8_t*>(wire.data() + pos);
    auto res = p.feed(data, n);
    pos += res.consumed;
    switch (res.event) {
      case Event::HeadComplete:
        // The head must be reported before any body byte.
        EXPECT_TRUE(r.body.empty());
        r.sawHead = true;
        break;
      case Event::Body: r.body.append(reinterpret_cast<const char*>(res.body), res.bodyLength); break;
      case Event::Complete: r.complete = true; break;
      case Event::Error: r.error = p.error(); break;
      case Event::NeedMore:
        // Input used up: with close false the result returns with ok still false. Otherwise the
        // close either completes an until-close body or fails a truncated one.
        if (pos == wire.size()) {
          if (!close) return r;
          auto end = p.connectionClosed();
          if (end.event == Event::Complete) r.complete = true;
          else r.error = p.error();
        }
        break;
    }
  }
  r.ok = r.complete && r.error.empty();
  return r;
}

// Every case runs in slices of 1, 3 and 4096 bytes, so no result may depend on where the input
// breaks. Content-Length 2 over "hello" keeps "he", and a chunk extension and trailer are
// accepted. A 304 ignores its length. "ab" after a chunk size of 1 lacks the line end and fails.
// Empty input, closed at once, fails.
TEST(HttpResponseParser, FramingTableInAnySlicing) {
  struct Case {
    const char* name;
    std::string wire;
    bool ok;
    std::string body;
  } cases[] = {
      {"sized", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, "hello"},
      {"sized ignores extra", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", true, "he"},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nT: v\r\n\r\n",
       true, "hello world"},
      {"until close", "HTTP/1.0 200 OK\r\n\r\nall of it", true, "all of it"},
      {"bare line ends", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", true, "ok"},
      {"interim skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n", true, ""},
      {"304 has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n", true, ""},
      {"truncated sized", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", false, ""},
      {"truncated chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", false, ""},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, ""},
      {"chunk without line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n0\r\n\r\n", false, ""},
      {"bad status", "HTTP/2 200 OK\r\n\r\n", false, ""},
      {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", false, ""},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, ""},
      {"space in name", "HTTP/1.1 200 OK\r\nBad Name: x\r\n\r\n", false, ""},
      {"nothing", "", false, ""},
  };
  for (const auto& c : cases) {
    for (size_t step : {size_t(1), size_t(3), size_t(4096)}) {
      HttpResponseParser p;
      auto r = run(p, c.wire, step);
      // Bodies are compared only for cases that succeed.
      EXPECT_EQ(r.ok, c.ok) << c.name << " step " << step << " " << r.error;
      if (c.ok) {
        EXPECT_EQ(r.body, c.body) << c.name << " step " << step;
      }
    }
  }
}

TEST(HttpResponseParser, HeadIsReportedBeforeAnyBodyByte) {
  HttpResponseParser p;
  std::string wire = "HTTP/1.1 404 Not Found\r\ncontent-TYPE: text/plain\r\nX-A: 1\r\nX-A: 2\r\nContent-Length: 3\r\n\r\nabc";
  auto res = p.feed(reinterpret_cast<const uint8_t*>(wire.data()), wire.size());
  ASSERT_EQ(res.event, Event::HeadComplete);
  // consumed stops after the blank line, leaving the 3 body bytes unread. Header lookup ignores
  // case, and the repeated X-A values join as "1, 2".
  EXPECT_EQ(res.consumed, wire.size() - 3);
  EXPECT_EQ(p.statusCode(), 404);
  EXPECT_EQ(p.statusLine(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(p.reasonPhrase(), "Not Found");
  EXPECT_EQ(p.headers().value("Content-Type").value_or(""), "text/plain");
  EXPECT_EQ(p.headers().value("x-a").value_or(""), "1, 2");
  EXPECT_EQ(p.contentLength().value_or(0), 3u);
}

TEST(HttpResponseParser, LengthsAbove2GiBAre64Bit) {
  HttpResponseParser p;
  // 5000000000 is above 2^32, so it needs a 64-bit length.
  std::string wire = "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n";
  auto res = p.feed(reinterpret_cast<const uint8_t*>(wire.data()), wire.size());
  ASSERT_EQ(res.event, Event::HeadComplete);
  EXPECT_EQ(p.contentLength().value_or(0), 5000000000ull);
}

TEST(HttpResponseParser, HeadRequestAndLimits) {
  HttpResponseParser head;
  head.setHeadRequest(true);
  // A response to HEAD has no body despite Content-Length 100, so it completes with no close
  // reported.
  EXPECT_TRUE(run(head, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", 7, false).ok);

  plat::HttpParserLimits small;
  small.maxHeadBytes = 64;
  HttpResponseParser big(small);
  // A head of over 200 bytes passes the 64-byte limit.
  auto r = run(big, "HTTP/1.1 200 OK\r\nX: " + std::string(200, 'a') + "\r\n\r\n", 16);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "response head too large");

  // Three headers against a limit of two fail with plenty of byte room left.
  small.maxHeaderCount = 2;
  small.maxHeadBytes = 4096;
  HttpResponseParser many(small);
  EXPECT_FALSE(run(many, "HTTP/1.1 200 OK\r\nA: 1\r\nB: 2\r\nC: 3\r\n\r\n", 4096).ok);
}

// Interim responses are skipped, a few of them: a peer that sends them on
// and on ("102 Processing" for ever) fails the response instead of holding
// it, by their number or by their bytes (blank lines count too).
TEST(HttpResponseParser, InterimResponsesAreLimited) {
  // Default limits, so the cases follow whatever the defaults are.
  const plat::HttpParserLimits limits;
  auto repeated = [](const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  const std::string processing = "HTTP/1.1 102 Processing\r\n\r\n";
  // Each 103 carries over 30000 bytes; three of them are expected to exceed the byte limit before
  // the count limit is reached.
  const std::string hints = "HTTP/1.1 103 Early Hints\r\nLink: <" + std::string(30000, 'h') + ">\r\n\r\n";
  const std::string final = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  struct Case {
    const char* name;
    std::string wire;
    std::string error;
  } cases[] = {
      {"as many as allowed", repeated(processing, limits.maxInterimResponses) + final, ""},
      {"one more", repeated(processing, limits.maxInterimResponses + 1) + final, "too many interim responses"},
      {"too many bytes", repeated(hints, 3) + final, "interim responses too large"},
      {"blank lines", std::string(limits.maxInterimBytes + 2, '\n') + final, "interim responses too large"},
  };
  for (const auto& c : cases) {
    // Slices of 7 bytes and one of 65536, which takes the whole input at once.
    for (size_t step : {size_t(7), size_t(65536)}) {
      HttpResponseParser p;
      auto r = run(p, c.wire, step);
      EXPECT_EQ(r.error, c.error) << c.name << " step " << step;
      if (c.error.empty()) {
        EXPECT_EQ(r.body, "ok") << c.name;
      }
    }
  }
}

// A challenge's realm and nonce go back out in the answer's field: a bare CR
// the peer put there must not end that line.
TEST(HttpResponseParser, ABareCrInAValueNeverReachesAFieldWeSend) {
  const std::string wire =
      "HTTP/1.1 407 Who\r\nProxy-Authenticate: Digest realm=\"ga\rX-Injected: 1\", nonce=\"n\r1\", qop=\"auth\"\r\n"
      "Content-Length: 0\r\n\r\n";
  HttpResponseParser p;
  // The CR inside the quoted realm does not end the header line for the parser, so the response
  // parses and the challenge carries the CR.
  ASSERT_TRUE(run(p, wire, 7).ok);
  auto challenge = plat::HttpAuthentication::fromResponse(p.headers(), true);
  ASSERT_TRUE(challenge);
  plat::HttpHeaders sent;
  // apply must succeed, so the checks below look at an answer that was actually built.
  ASSERT_TRUE(challenge->apply(sent, "CONNECT", "h:443", {"ann", "pw", ""}));
  const std::string answer = *sent.value("Proxy-Authorization");
  EXPECT_EQ(answer.find('\r'), std::string::npos) << answer;
  EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
}

}  // namespace
