#include "platform/net/UrlReplyCollector.h"

#include <gtest/gtest.h>

#include <string>

// What the log keeps of a reply: bounded, cut on a character boundary, and
// without token values, whatever the reply.

namespace {

using plat::UrlReplyCollector;

TEST(UrlReplyCollector, AnExcerptIsBoundedWholeCharactersAndBlanksTokens) {
  constexpr size_t kMax = UrlReplyCollector::kExcerptBytes;
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // empty: only the bounds are checked
  } cases[] = {
      {"short text stays whole", "Invalid auth token", "Invalid auth token"},
      {"token values blanked", "oauth_token=T0K&oauth_token_secret=S3C&x=1 oauth_verifier=V3R",
       "oauth_token=…&oauth_token_secret=…&x=1 oauth_verifier=…"},
      {"a long text says its size", std::string(5'000'000, 'x'), ""},
      {"a value cut at the edge is still blanked",
       std::string(kMax - 20, 'x') + "oauth_token_secret=" + std::string(1000, 'S'), ""},
      {"many tokens", [] {
         std::string reply;
         while (reply.size() < 5'000'000) reply += "oauth_token_secret=SECRETVALUE&";
         return reply;
       }(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string excerpt = UrlReplyCollector::excerpt(c.text);
    EXPECT_LE(excerpt.size(), kMax);
    if (!c.expected.empty()) {
      EXPECT_EQ(excerpt, c.expected);
      continue;
    }
    EXPECT_TRUE(excerpt.ends_with("… (" + std::to_string(c.text.size()) + " bytes in all)")) << excerpt;
    for (const char* secret : {"SSSS", "SECRETVALUE"}) EXPECT_EQ(excerpt.find(secret), std::string::npos) << excerpt;
  }
  // A cut that would fall inside a character falls before it.
  const std::string size = "… (1218 bytes in all)";
  const std::string before(kMax - size.size() - 1, 'a');
  const std::string text = before + "é" + std::string(1000, 'b');
  ASSERT_EQ(text.size(), 1218u);
  EXPECT_EQ(UrlReplyCollector::excerpt(text), before + size);
}

}  // namespace
