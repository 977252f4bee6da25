#include <gtest/gtest.h>

#include <string>

#include "platform/core/PrintableText.h"

namespace {

// Outside text printed on a terminal: escape sequences, other control bytes
// and bytes past ASCII are shown, not obeyed; a long text is cut short and
// says how long it was.
TEST(PrintableText, ControlBytesAreShownAndLongTextIsCutShort) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"vivoruvi://auth?a=1", "vivoruvi://auth?a=1"},
      {"x\x1b]0;owned\x07y", "x\\x1b]0;owned\\x07y"},
      {"a\nb\rc\x7f", "a\\x0ab\\x0dc\\x7f"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},
      {"back\\slash", "back\\x5cslash"},
      {std::string(5000, 'a'), std::string(100, 'a') + "... (5000 bytes)"},
      {std::string(99, 'a') + "\x1b" + "bbb", std::string(99, 'a') + "\\x1b... (103 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::printableExcerpt(c.text), c.shown);
}

// A long path in a sentence is cut in its middle: what it begins with and
// the folder names it ends with stay, and so does the sentence after it.
TEST(PrintableText, ALongPathIsShortenedInItsMiddle) {
  const std::string path = "/home/u/" + std::string(900, 'a') + "/open";
  const std::string shown = plat::shortenedPath(path, 240);
  EXPECT_EQ(shown.size(), 240u);
  EXPECT_TRUE(shown.starts_with("/home/u/aaa")) << shown;
  EXPECT_TRUE(shown.ends_with("aaa/open")) << shown;
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_EQ(plat::shortenedPath("/home/u/data", 240), "/home/u/data");
}

}  // namespace
