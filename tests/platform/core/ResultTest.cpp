#include "platform/core/Result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

plat::Error failure(int code) { return plat::Error::withDescription("test", code, "step " + std::to_string(code)); }

plat::Result<void> step(std::vector<int>& ran, int n, int failAt) {
  ran.push_back(n);
  if (n == failAt) return failure(n);
  return {};
}

// Three steps in a row; VX_TRY stops at the first that fails and hands its
// error up unchanged.
plat::Result<std::string> threeSteps(std::vector<int>& ran, int failAt) {
  VX_TRY(step(ran, 1, failAt));
  VX_TRY(step(ran, 2, failAt));
  VX_TRY(step(ran, 3, failAt));
  return std::string("done");
}

}  // namespace

TEST(Result, TryStopsAtTheFirstFailureAndPassesItsErrorUp) {
  struct Case {
    int failAt;
    std::vector<int> ran;
  };
  for (const Case& c : {Case{0, {1, 2, 3}}, Case{1, {1}}, Case{2, {1, 2}}, Case{3, {1, 2, 3}}}) {
    std::vector<int> ran;
    auto r = threeSteps(ran, c.failAt);
    EXPECT_EQ(ran, c.ran) << c.failAt;
    if (c.failAt == 0) {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(*r, "done");
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().code(), c.failAt);
      EXPECT_EQ(r.error().localizedDescription(), "step " + std::to_string(c.failAt));
    }
  }
}

TEST(Result, ReadsLikeAnOptionalWhereCallersOnlyWantTheValue) {
  plat::Result<std::string> good(std::string("x"));
  plat::Result<std::string> bad(failure(7));
  EXPECT_TRUE(good == std::string("x"));
  EXPECT_FALSE(good == std::string("y"));
  EXPECT_FALSE(bad == std::string("x"));
  EXPECT_EQ(bad.value_or("fallback"), "fallback");
  std::optional<std::string> asOptional = bad;
  EXPECT_FALSE(asOptional);
  asOptional = good;
  EXPECT_EQ(asOptional, "x");
  plat::Result<void> fine;
  EXPECT_TRUE(fine.ok());
}

TEST(ResultDeathTest, AskingAFailureForItsValueAborts) {
  plat::Result<int> bad(failure(1));
  EXPECT_DEATH((void)bad.value(), "Result::value: the result holds an error");
}
