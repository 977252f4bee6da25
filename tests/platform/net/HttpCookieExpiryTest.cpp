#include "platform/net/HttpCookie.h"

#include <gtest/gtest.h>

namespace {

// "Expires" is read in every date layout servers send, the dashed cookie
// form included; an unreadable date leaves a session cookie.
TEST(HttpCookieExpiry, ReadsHttpDateLayouts) {
  auto url = *plat::Url::parse("http://example.test/");
  struct Case {
    std::string attr;
    std::optional<double> expires;
  };
  const Case cases[] = {
      {"Expires=Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"expires=Sun, 06-Nov-1994 08:49:37 GMT", 784111777},
      {"expires=Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"expires=tomorrow", std::nullopt},
      {"Max-Age=60; Expires=Sun, 06 Nov 1994 08:49:37 GMT", 1060},
  };
  for (const auto& c : cases) {
    auto cookie = plat::HttpCookie::parse("id=1; " + c.attr, url, 1000);
    ASSERT_TRUE(cookie) << c.attr;
    EXPECT_EQ(cookie->expires, c.expires) << c.attr;
  }
}

}  // namespace
