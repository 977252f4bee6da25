// Programs the process starts: clean of this process's blocked and ignored
// signals, of its descriptors and of what it set in its own environment;
// reaped on the main loop when handed to it, never left a zombie.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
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

// A file a library opened without close-on-exec (std::ifstream opens
// them so) while a program starts must not reach the program.
TEST(ChildProcess, StartsWithDescriptorsZeroOneAndTwoOnly) {
  const int plain = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(plain, 0);
  std::ifstream stream("/proc/self/status");
  ASSERT_TRUE(stream.is_open());
  int status = -2;
  // `ls` lists the shell's descriptors from a process of its own (as the
  // shell's last command it would replace the shell and list its own).
  const std::string listed = outputOf({}, {"sh", "-c", "ls /proc/$$/fd; :"}, &status);
  ::close(plain);
  EXPECT_EQ(listed, "0\n1\n2\n");
  EXPECT_EQ(status, 0);
}

// What the process sets for itself once it kept its starting environment
// stays its own; until it keeps one, a child gets the environment as it is.
TEST(ChildProcess, ChildrenGetTheEnvironmentKeptAtTheStart) {
  struct Restore {
    ~Restore() {
      ChildProcess::forgetStartingEnvironment();
      unsetenv("VX_CHILD_SET_BEFORE");
      unsetenv("VX_CHILD_SET_AFTER");
    }
  } restore;
  const std::vector<std::string> report{"sh", "-c", "echo \"${VX_CHILD_SET_BEFORE-unset} ${VX_CHILD_SET_AFTER-unset}\""};
  int status = -2;
  setenv("VX_CHILD_SET_BEFORE", "at the start", 1);
  ChildProcess::keepStartingEnvironment();
  setenv("VX_CHILD_SET_BEFORE", "changed", 1);
  setenv("VX_CHILD_SET_AFTER", "set", 1);
  EXPECT_EQ(outputOf({}, report, &status), "at the start unset\n");
  ChildProcess::forgetStartingEnvironment();
  EXPECT_EQ(outputOf({}, report, &status), "changed set\n");
}

TEST(ChildProcess, AWaitWithADeadlineEndsThereAndLeavesTheChildToItsOwner) {
  auto quick = ChildProcess::start({"sh", "-c", "exit 3"});
  ASSERT_TRUE(quick.ok());
  EXPECT_EQ(quick->waitUntil(plat::deadlineAfter(60)), std::optional<int>(3));

  auto slow = ChildProcess::start({"sleep", "60"});
  ASSERT_TRUE(slow.ok());
  const pid_t pid = slow->pid();
  EXPECT_EQ(slow->waitUntil(plat::deadlineAfter(0.05)), std::nullopt);
  EXPECT_EQ(slow->pid(), pid) << "still this object's";
  slow->kill(SIGKILL);
  EXPECT_EQ(slow->wait(), -1);
  EXPECT_TRUE(isReaped(pid));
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

// A test hands a child to its main loop and ends before the child does:
// the loop and the callback's world are gone, and the child is still
// reaped (no zombie), its callback never run.
TEST(ChildProcess, AChildWhoseLoopEndedFirstIsReapedWithoutItsCallback) {
  vxtest::TempDir dir;
  const std::string go = dir.file("go");
  pid_t pid = -1;
  bool called = false;
  {
    vxtest::TestEnvironment env;
    auto child = ChildProcess::start({"sh", "-c", "while [ ! -e \"$0\" ]; do sleep 0.02; done", go});
    ASSERT_TRUE(child.ok());
    pid = child->pid();
    child->reapOnMainLoop([&](int) { called = true; });
  }
  std::ofstream(go) << "go";
  waitUntil([&] { return isReaped(pid); });
  EXPECT_TRUE(isReaped(pid)) << "left a zombie";
  EXPECT_FALSE(called);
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
