// One program per data root, end to end: `vexlo` started as a desktop or a
// browser starts it, headless (no display), on data roots of any length.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ExitChecks.h"
#include "ProgramRun.h"
#include "platform/net/InstanceLock.h"
#include "platform/net/UrlHandOff.h"
#include "support/TestEnvironment.h"

namespace data_root_test {

constexpr double kHangGuardSeconds = 240;

std::vector<std::string> environmentFor(const std::string& dataRoot) {
  return {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "VEXLO_AUDIO=off", "VEXLO_ALBUM",
          "VEXLO_HOME=" + dataRoot, "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources",
          "VEXLO_SETTING_StoreContentServer=http://127.0.0.1:9", "LSAN_OPTIONS=print_suppressions=0"};
}

// What the program logs when a sign-in callback comes with no sign-in under
// way: the URL reached it.
constexpr const char* kCallbackSeen = "Cannot obtain token/secret from URL";

// Started together on one data root, round after round: one runs (its
// screenshot taken), the other hands its URL over to it and ends at once.
TEST(DataRoot, TwoStartsTogetherMakeOneProgram) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    vxtest::TempDir home;
    std::unique_ptr<vxtest::TempDir> folders[2] = {std::make_unique<vxtest::TempDir>(),
                                                   std::make_unique<vxtest::TempDir>()};
    std::unique_ptr<e2e::StartedProgram> starts[2];
    for (int i = 0; i < 2; ++i)
      starts[i] = std::make_unique<e2e::StartedProgram>(
          folders[i]->path(), std::vector<std::string>{VX_VEXLO_PATH, "vivoruvi://auth?start=" + std::to_string(i)},
          environmentFor(home.file("data")));
    int programs = 0;
    for (int i = 0; i < 2; ++i) {
      const auto run = starts[i]->finish(kHangGuardSeconds);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_FALSE(e2e::hasSanitizerReport(run.err)) << run.err;
      if (std::ifstream(folders[i]->file("vexlo-output/home.png")).good()) ++programs;
    }
    EXPECT_EQ(programs, 1) << "one of the two ran";
    const std::string log = e2e::fileText(home.file("data/vexlo.log"));
    EXPECT_NE(log.find(kCallbackSeen), std::string::npos) << "the other's URL reached it:\n" << log;
  }
}

// A data root of 200 characters: the program listens, `vexlo URL` hands its
// URL over; the log of the running program stays whole, and the next run
// keeps it as vexlo.log.1.
TEST(DataRoot, ALongDataRootTakesURLsAndItsLogsAreKept) {
  vxtest::TempDir home;
  std::string root = home.path();
  while (root.size() < 200) root += "/" + std::string(std::min<size_t>(40, 199 - root.size()), 'd');
  const std::string script = home.file("idle.script");
  std::ofstream(script) << "wait 1.0\nscreenshot home\nidle 900\n";
  e2e::StartedProgram running(home.path(),
                              {VX_VEXLO_PATH, "--headless", "--script", script, "--output", home.file("shots")},
                              environmentFor(root));
  ASSERT_TRUE(running.started());
  ASSERT_TRUE(e2e::waitFor([&] { return std::ifstream(home.file("shots/home.png")).good(); }, kHangGuardSeconds));
  const std::string before = e2e::fileText(root + "/vexlo.log");
  ASSERT_FALSE(before.empty());

  vxtest::TempDir browser;
  const auto handed = e2e::runIn(browser.path(), {VX_VEXLO_PATH, "vivoruvi://auth?oauth_token=T"}, environmentFor(root));
  EXPECT_EQ(handed.status, 0) << handed.err;
  EXPECT_EQ(handed.err, "");
  EXPECT_TRUE(e2e::waitFor([&] { return e2e::fileText(root + "/vexlo.log").find(kCallbackSeen) != std::string::npos; }, 60));
  EXPECT_EQ(e2e::fileText(root + "/vexlo.log").rfind(before, 0), 0u) << "the running program's log is whole";

  kill(running.pid(), SIGTERM);
  const auto ended = running.finish(kHangGuardSeconds);
  EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
  const std::string previous = e2e::fileText(root + "/vexlo.log");
  const auto next = e2e::runIn(browser.path(), {VX_VEXLO_PATH}, environmentFor(root));
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(e2e::fileText(root + "/vexlo.log.1"), previous) << "the run before's log is kept";
  EXPECT_EQ(e2e::fileText(root + "/vexlo.log").find(kCallbackSeen), std::string::npos);
}

// A start that cannot reach the folder of the data root's socket cannot
// tell whether a program runs there: it says why and ends, and starts no
// second program.
TEST(DataRoot, AStartThatCannotReachTheSocketsFolderIsRefused) {
  vxtest::TempDir home;
  const std::string runtime = home.file("run");
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  std::ofstream(runtime + "/vexlo") << "in the way";
  auto environment = environmentFor(home.file("data"));
  environment.push_back("XDG_RUNTIME_DIR=" + runtime);
  for (const auto& argv : {std::vector<std::string>{VX_VEXLO_PATH, "vivoruvi://auth?x"}, {VX_VEXLO_PATH}}) {
    SCOPED_TRACE(argv.size() == 2 ? "vexlo URL" : "vexlo");
    const auto run = e2e::runIn(home.path(), argv, environment);
    EXPECT_EQ(run.status, 1) << run.err;
    ASSERT_EQ(e2e::linesOf(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(runtime + "/vexlo is not a folder"), std::string::npos) << run.err;
    EXPECT_FALSE(std::ifstream(home.file("vexlo-output/home.png")).good()) << "no program ran";
    EXPECT_FALSE(std::ifstream(home.file("data/vexlo.log")).good());
  }
}

// From `main`'s first line an ending signal waits for the program to take
// it: a start waiting for a program that holds the data root but does not
// answer (the test holds the lock here) ends on SIGTERM by its own hand,
// as a shell expects (128 + the signal), rather than being cut off.
TEST(DataRoot, AStartWaitingForTheRunningProgramEndsOnASignal) {
  vxtest::TempDir home;
  const std::string root = home.file("data");
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  const auto place = plat::UrlHandOff::placeFor(root, "");
  ASSERT_EQ(mkdir(place.folder.c_str(), 0700), 0);
  auto held = plat::InstanceLock::tryTake(place.lock);
  ASSERT_TRUE(held.ok() && held->held());
  e2e::StartedProgram waiting(home.path(), {VX_VEXLO_PATH, "vivoruvi://auth?x"}, environmentFor(root));
  ASSERT_TRUE(waiting.started());
  const std::string status = "/proc/" + std::to_string(waiting.pid()) + "/status";
  auto blocked = [&] {
    std::istringstream lines(e2e::fileText(status));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("SigBlk:", 0) == 0) return (std::strtoull(line.c_str() + 7, nullptr, 16) >> (SIGTERM - 1)) & 1;
    return 0ull;
  };
  ASSERT_TRUE(e2e::waitFor([&] { return blocked() != 0; }, 60)) << "SIGTERM is blocked from the first line";
  kill(waiting.pid(), SIGTERM);
  const auto run = waiting.finish(60);
  EXPECT_FALSE(run.hung);
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
  EXPECT_FALSE(std::ifstream(root + "/vexlo.log").good()) << "a hand-off never opens the log";
}

}  // namespace data_root_test
