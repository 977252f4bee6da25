#include "platform/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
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

plat::Result<int> number(int n, bool fail) {
  if (fail) return failure(n);
  return n;
}

// Yields the value of each step; the sum is only made when all three held.
plat::Result<int> sumOfThree(int failAt) {
  int a = VX_TRY(number(1, failAt == 1));
  int b = VX_TRY(number(20, failAt == 2));
  return a + b + VX_TRY(number(300, failAt == 3));
}

plat::Result<std::unique_ptr<std::string>> owned(const char* text, bool fail) {
  if (fail) return failure(9);
  return std::make_unique<std::string>(text);
}

plat::Result<std::string> takeOwned(bool fail) {
  std::unique_ptr<std::string> p = VX_TRY(owned("moved", fail));
  return *p + " out";
}

// A named result is read, not emptied: VX_TRY copies its value.
plat::Result<std::string> fromNamed(const plat::Result<std::string>& named, std::string* seen) {
  std::string copy = VX_TRY(named);
  *seen = named.value();
  return copy;
}

// A plain Error return type takes the failure too; a value used only as a
// statement is dropped.
plat::Error firstFailure(bool fail) {
  VX_TRY(number(4, fail));
  return plat::Error("none", 0);
}

}  // namespace

TEST(Result, TryYieldsTheValueOrReturnsTheError) {
  for (int failAt : {0, 1, 2, 3}) {
    auto r = sumOfThree(failAt);
    if (failAt == 0) {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(*r, 321);
    } else {
      ASSERT_FALSE(r.ok()) << failAt;
      EXPECT_EQ(r.error().localizedDescription(), "step " + std::to_string(failAt == 1 ? 1 : failAt == 2 ? 20 : 300));
    }
  }
  EXPECT_EQ(firstFailure(true).code(), 4);
  EXPECT_EQ(firstFailure(false).domain(), "none");
}

TEST(Result, TryMovesMoveOnlyValuesOutAndCopiesFromNamedResults) {
  EXPECT_EQ(takeOwned(false).value(), "moved out");
  EXPECT_EQ(takeOwned(true).error().code(), 9);

  plat::Result<std::string> named(std::string("kept"));
  std::string seen;
  EXPECT_EQ(fromNamed(named, &seen).value(), "kept");
  EXPECT_EQ(seen, "kept");
  EXPECT_EQ(fromNamed(plat::Result<std::string>(failure(5)), &seen).error().code(), 5);
}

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
  // Dropping the error is spelled out: a result never becomes an optional
  // (and its error nothing) unasked.
  EXPECT_FALSE((std::is_convertible_v<plat::Result<std::string>, std::optional<std::string>>));
  std::optional<std::string> asOptional(bad);
  EXPECT_FALSE(asOptional);
  asOptional = static_cast<std::optional<std::string>>(good);
  EXPECT_EQ(asOptional, "x");
  plat::Result<void> fine;
  EXPECT_TRUE(fine.ok());
}

TEST(ResultDeathTest, AskingAFailureForItsValueAborts) {
  plat::Result<int> bad(failure(1));
  EXPECT_DEATH((void)bad.value(), "Result::value: the result holds an error");
}
