/*
 * Tests the small OAuth helpers: log levels and their labels, the text encoding chosen from a
 * Content-Type header, path comparison, query-string reading and writing, and the JSON wrappers
 * with their error traces. The log and JSON tests install a plat::LogCapture first and then read
 * back what the helpers wrote.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "share/oauth/DRJSON.h"
#include "share/oauth/DRJSONAdditions.h"
#include "share/oauth/DRLog.h"
#include "share/oauth/DRPath.h"
#include "share/oauth/DRQueryString.h"
#include "share/oauth/DRResponseEncoding.h"

namespace {

using namespace share::oauth;

TEST(DRLog, WritesWarningsAndAboveWithTheirLabel) {
  plat::LogCapture capture;
  std::vector<std::string> seen;
  // The callback gets the level and the format with its label already prefixed, before the
  // arguments are filled in. So it records "%i" and "%@" as written, while the capture holds the
  // formatted lines.
  DRLogSetCallback([&](int level, const std::string& format, const std::vector<plat::FormatArg>&) {
    seen.push_back(std::to_string(level) + " " + format);
  });
  // Info sits below the threshold, so this line reaches neither the capture nor the callback.
  // Level 7 has no label but is still written, as "[] odd".
  DRLogInfoMessage("DropboxClient: quiet %d", 1);
  DRLogWarningMessage("DropboxClient: error saving credentials (%i)", -25291);
  DRLogErrorMessage("DropboxClient: %@", std::string("bad"));
  DRLogAtLevel(7, "odd", {});
  // Cleared before the checks so the callback, which holds `seen` by reference, does not outlive
  // it.
  DRLogSetCallback(nullptr);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[WARNING] DropboxClient: error saving credentials (-25291)",
                                                       "[ERROR] DropboxClient: bad", "[] odd"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"2 [WARNING] DropboxClient: error saving credentials (%i)",
                                            "3 [ERROR] DropboxClient: %@", "7 [] odd"}));
  // The secret is replaced by its length, so "abcd" shows as 4 characters.
  EXPECT_EQ(DRSecretDescription("token", "abcd"), "token[<4 characters>]");
}

TEST(DRResponseEncoding, NamedCharsetOrUtf8) {
  struct Case {
    const char* contentType;
    const char* encoding;
  } cases[] = {{"text/plain; charset=iso-8859-1", "iso-8859-1"},
               {"text/plain;charset=\"UTF-8\"", "UTF-8"},
               {"text/plain", "UTF-8"},
               {"text/plain; charset=no-such-set", "UTF-8"},
               {"", "UTF-8"}};
  for (const auto& c : cases) {
    plat::UrlResponse r;
    // An empty content type means no header at all, and like an unknown charset it falls back to
    // UTF-8.
    if (*c.contentType) r.headers.set("Content-Type", c.contentType);
    EXPECT_EQ(DRResponseEncoding(r), c.encoding) << c.contentType;
  }
  EXPECT_EQ(DRDecodeText("caf\xE9", "iso-8859-1"), "caf\xC3\xA9");
  EXPECT_EQ(DRDecodeText("caf\xC3\xA9", "UTF-8"), "caf\xC3\xA9");
  // A lone 0xE9 byte is not valid UTF-8, so decoding under that name returns nothing rather than
  // altered text.
  EXPECT_FALSE(DRDecodeText("caf\xE9", "UTF-8"));
}

TEST(DRPath, CaseAndCompositionDoNotMatter) {
  EXPECT_EQ(DRNormalizedDropboxPath("/"), "");
  EXPECT_TRUE(DRIsEqualToDropboxPath("/Photos/A.JPG", "/photos/a.jpg"));
  // "É" precomposed and as E + combining acute.
  EXPECT_TRUE(DRIsEqualToDropboxPath("/\xC3\x89t\xC3\xA9", "/E\xCC\x81te\xCC\x81"));
  EXPECT_FALSE(DRIsEqualToDropboxPath("/a", "/b"));
}

TEST(DRQueryString, ReadAndWrite) {
  EXPECT_EQ(DRURLRepresentation({{"a b", "x&y"}}), "a%20b=x%26y");
  EXPECT_EQ(DRURLRepresentation({}), "");
  EXPECT_EQ(DRURLRepresentation({{"k", "!*'\"();:@&=+$,/?%#[] "}}),
            "k=%21%2A%27%22%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20");
  // A repeated key keeps its last value (uid becomes 3), and a key without "=" maps to "". Text
  // after a second "=" is dropped, so x=a=b gives x → a.
  EXPECT_EQ(DRDictionaryWithQueryString("oauth_token=t&uid=1%202&uid=3&flag&x=a=b"),
            (DRQueryDictionary{{"oauth_token", "t"}, {"uid", "3"}, {"flag", ""}, {"x", "a"}}));
}

TEST(DRJSON, OneShotCallsLogTheirTrace) {
  plat::LogCapture capture;
  // A bare number is a valid fragment but not a JSON document, so JSONValue returns nothing and
  // logs its trace, while JSONFragmentValue accepts it.
  EXPECT_FALSE(JSONValue("3"));
  EXPECT_TRUE(capture.contains("-JSONValue failed. Error trace is: "));
  EXPECT_TRUE(capture.contains("Valid fragment, but not JSON"));
  EXPECT_EQ(JSONFragmentValue("3"), plat::Value(3));
  // The expected dictionary shows this parser accepts values with no comma between them.
  EXPECT_EQ(JSONValue("{\"a\":1 \"b\":[1 2]}"), plat::Value(plat::Dictionary{{"a", 1}, {"b", plat::Array{1, 2}}}));
  EXPECT_EQ(JSONRepresentation(plat::Array{0.5, true}), "[0.5,true]");
  EXPECT_FALSE(JSONRepresentation(plat::Value("x")));
  EXPECT_TRUE(capture.contains("-JSONRepresentation failed. Error trace is: "));
  EXPECT_EQ(JSONFragment(plat::Value("x")), "\"x\"");

  DRJSON json;
  EXPECT_EQ(json.maxDepth(), 512u);
  // For the cut-off string, the error returned is the outer one (code 3, from the array). The
  // first entry of the trace is the innermost cause.
  auto read = json.objectWithString(std::string("[\"cut"));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code(), 3);
  EXPECT_EQ(read.error().localizedDescription(), "Expected value while parsing array");
  EXPECT_EQ(json.errorTrace().front().localizedDescription(), "Unescaped control character '0x0'");
}

}  // namespace
