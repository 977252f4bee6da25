// The desktop's programs start clean whichever way they are started: a
// browser or mail program started from one of the program's threads (which
// block the ending signals) must still end on `kill` and Ctrl-C. One whose
// output is read ends at the caller's limit.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/DesktopProgram.h"
#include "platform/store/AtomicFile.h"
#include "support/InheritedSignals.h"
#include "support/TestEnvironment.h"

namespace {

using plat::DesktopProgram;

class DesktopProgramTest : public vxtest::VexloTest {};

TEST_F(DesktopProgramTest, ProgramsStartWithNoSignalBlockedOrIgnored) {
  const std::string report = env.root() + "/report";
  const struct {
    const char* name;
    std::function<std::optional<std::string>(vxtest::TestEnvironment&)> run;
  } cases[] = {
      {"started", [&](vxtest::TestEnvironment& e) -> std::optional<std::string> {
         std::string command;
         for (const auto& a : vxtest::kSignalReport) command += "'" + a + "' ";
         std::optional<int> status;
         if (!DesktopProgram::start({"sh", "-c", "exec " + command + "> \"$0\"", report}, [&](int s) { status = s; }))
           return std::nullopt;
         if (!e.loop().runUntil([&] { return status.has_value(); }, 20) || *status != 0) return std::nullopt;
         return static_cast<std::optional<std::string>>(plat::readFile(report));
       }},
      {"output read", [](vxtest::TestEnvironment&) { return DesktopProgram::output(vxtest::kSignalReport, 20); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::InheritedSignals inherited;
    EXPECT_EQ(vxtest::reportedSignals(c.run(env).value_or("")), "blocked ignored");
  }
}

// A program that closes its output and goes on is still ended at the
// limit: killed and reaped, and the call says it got nothing.
TEST_F(DesktopProgramTest, OutputEndsAtItsLimitWhenTheProgramClosedItsOutputAndWentOn) {
  const std::string pidFile = env.root() + "/pid";
  const auto out = DesktopProgram::output({"sh", "-c", "echo $$ > \"$0\"; exec >&-; exec sleep 8", pidFile}, 0.5);
  EXPECT_EQ(out, std::nullopt) << "the time-out is no output";
  const auto pid = plat::readFile(pidFile);
  ASSERT_TRUE(pid.ok());
  errno = 0;
  EXPECT_EQ(::kill(std::stoi(*pid), 0), -1) << "the program still runs, or is left a zombie";
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
