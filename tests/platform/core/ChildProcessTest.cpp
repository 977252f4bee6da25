// Programs the process starts: clean of this process's blocked and ignored
// signals, reaped on the main loop when handed to it, never left a zombie.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/ChildProcess.h"
#include "platform/core/Descriptor.h"
#include "support/InheritedSignals.h"
#include "support/TestEnvironment.h"

namespace {

using plat::ChildProcess;

// True once `pid` has ended, without reaping it.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool isReaped(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
}

void waitUntil(const std::function<bool()>& pred) {
  for (int i = 0; i < 2000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string outputOf(ChildProcess::Streams streams, const std::vector<std::string>& argv, int* status) {
  auto pipe = plat::Descriptor::pipe();
  EXPECT_TRUE(pipe.ok());
  streams.output = pipe->writeEnd.get();
  auto child = ChildProcess::start(argv, streams);
  pipe->writeEnd.reset();
  EXPECT_TRUE(child.ok()) << child.error().localizedDescription();
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe->readEnd.get(), buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  *status = child->wait();
  return out;
}

// The program's threads block the ending signals for the signal watcher; a
// browser started from one of them must still end on `kill` and Ctrl-C.
TEST(ChildProcess, StartsWithNoSignalBlockedOrIgnored) {
  vxtest::InheritedSignals inherited;
  int status = -2;
  EXPECT_EQ(vxtest::reportedSignals(outputOf({}, vxtest::kSignalReport, &status)), "blocked ignored");
  EXPECT_EQ(status, 0);
}

// The end is seen on the platform's thread but the child is reaped, and its
// status given, only when the main loop runs; a signal's end reads as -1.
TEST(ChildProcess, AChildGivenToTheMainLoopIsReapedThereWithItsStatus) {
  vxtest::InheritedSignals inherited;
  const struct {
    const char* script;
    int status;
  } cases[] = {{"exit 3", 3}, {"exit 0", 0}, {"kill -TERM $$; sleep 5", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    vxtest::TestEnvironment env;
    auto child = ChildProcess::start({"sh", "-c", c.script});
    ASSERT_TRUE(child.ok());
    const pid_t pid = child->pid();
    std::vector<int> statuses;
    bool onLoopThread = false;
    child->reapOnMainLoop([&](int status) {
      statuses.push_back(status);
      onLoopThread = env.loop().isCurrentThread();
    });
    waitUntil([&] { return hasEnded(pid); });
    ASSERT_TRUE(hasEnded(pid));
    EXPECT_TRUE(statuses.empty()) << "nothing happens before the main loop runs";
    ASSERT_TRUE(env.loop().runUntil([&] { return !statuses.empty(); }, 20));
    EXPECT_EQ(statuses, std::vector<int>{c.status});
    EXPECT_TRUE(onLoopThread);
    EXPECT_TRUE(isReaped(pid));
  }
}

TEST(ChildProcess, ADroppedChildIsReapedAndAMissingProgramIsAnError) {
  vxtest::TestEnvironment env;
  pid_t pid = -1;
  {
    auto child = ChildProcess::start({"true"});
    ASSERT_TRUE(child.ok());
    pid = child->pid();
  }
  EXPECT_TRUE(env.loop().runUntil([&] { return isReaped(pid); }, 20)) << "no zombie is left";

  auto missing = ChildProcess::start({"vexlo-no-such-program"});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().localizedDescription().find("vexlo-no-such-program"), std::string::npos);
}

}  // namespace
