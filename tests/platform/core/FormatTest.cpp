#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace {

TEST(Format, Table) {
  struct Case {
    std::string got, want;
  };
  std::string name = "Vexlo";
  plat::Value v = plat::Dictionary{{"a", 1}};
  Case cases[] = {
      {plat::format("Rate %@", name), "Rate Vexlo"},
      {plat::format("%d / %d", 3, 12), "3 / 12"},
      {plat::format("%ld-%lld", 7L, -9000000000LL), "7--9000000000"},
      {plat::format("%f", 1.5), "1.500000"},
      {plat::format("%.2f", 2.0 / 3), "0.67"},
      {plat::format("%x %X %02x", 255, 255, 10u), "ff FF 0a"},
      {plat::format("%s!", "hi"), "hi!"},
      {plat::format("100%%"), "100%"},
      {plat::format("%5d|%-5d|", 42, 42), "   42|42   |"},
      {plat::format("%@ %@", 3, 2.5), "3 2.5"},
      {plat::format("%@", v), "{a = 1; }"},
      {plat::format("%@ and %@", "one"), "one and (null)"},
      {plat::format("%d", std::string("12")), "12"},
      {plat::format("%u", -1), "18446744073709551615"},
      {plat::format("%c", 'A'), "A"},
      {plat::format("trailing %"), "trailing %"},
      {plat::format("%.3@", "abcdef"), "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Error, DescriptionFallsBackToDomainAndCode) {
  auto e = plat::Error::withDescription("NetErrorDomain", 2, "The request timed out");
  EXPECT_EQ(e.localizedDescription(), "The request timed out");
  plat::Error bare("AVFoundationErrorDomain", -11830);
  EXPECT_NE(bare.localizedDescription().find("AVFoundationErrorDomain"), std::string::npos);
  EXPECT_NE(bare.localizedDescription().find("-11830"), std::string::npos);
  plat::Error chained("Outer", 1, {}, std::make_shared<plat::Error>(e));
  ASSERT_TRUE(chained.underlying());
  EXPECT_EQ(chained.underlying()->code(), 2);
}

TEST(Log, CaptureSeesLinesAndRestoresTheSink) {
  {
    plat::LogCapture capture;
    plat::logf("value %d of %@", 3, "x");
    EXPECT_TRUE(capture.contains("value 3 of x"));
    {
      plat::LogCapture inner;
      plat::Log::write("inner");
      EXPECT_FALSE(capture.contains("inner"));
    }
    plat::Log::write("outer");
    EXPECT_TRUE(capture.contains("outer"));
  }
}

// Writes a line from the exit handlers when armed. Made before `main`, so
// the exit destroys it after every static made later: the log's own, if it
// had any the exit destroys.
struct LateLogger {
  bool armed = false;
  ~LateLogger() {
    if (armed) plat::Log::write("a line from the exit handlers");
  }
};
LateLogger lateLogger;

// Ends the process (status 3) when the sink that holds it is destroyed.
struct SinkWitness {
  ~SinkWitness() { std::_Exit(3); }
};

// Threads the exit does not wait for (a library's) may log while the exit
// handlers run: the log and the sink a program installed outlive them.
TEST(LogDeathTest, TheSinkStillTakesLinesWhileTheProgramExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto witness = std::make_shared<SinkWitness>();
        plat::Log::setSink([witness](const std::string& line) { std::fprintf(stderr, "sink: %s\n", line.c_str()); });
        witness.reset();
        plat::Log::write("installed");
        lateLogger.armed = true;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "sink: installed\nsink: a line from the exit handlers");
}

TEST(AssertDeathTest, AbortsWithItsMessage) {
  EXPECT_DEATH(plat::assertionFailed("PixFilter: index out of range"), "PixFilter: index out of range");
}

}  // namespace
