// The signal watcher in a process of its own (a fork of the test): the
// first ending signal asks the program to end; a second, while the exit is
// still under way, ends the process at once by that signal's default action.
#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/core/ShutdownOrder.h"
#include "platform/core/SignalWatcher.h"

namespace {

constexpr int kSlowExitSeconds = 10;

// Forks a process that watches the ending signals and, once asked to end,
// takes kSlowExitSeconds to do so (then exits 0). It writes the number of
// the signal that asked to `report`.
// The signals are blocked before the fork, as the program blocks them on
// its first line, so one sent at once waits for the watcher.
pid_t startWatchingProcess(int report) {
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  plat::SignalWatcher::blockEndingSignals();
  const pid_t pid = fork();
  if (pid != 0) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return pid;
  }
  plat::SignalWatcher::start();
  plat::ShutdownOrder::shared().setWakeHandler([report] {
    const char signal = char(plat::ShutdownOrder::shared().requestingSignal());
    (void)!write(report, &signal, 1);
  });
  while (!plat::ShutdownOrder::shared().isRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::seconds(kSlowExitSeconds));
  _exit(0);
}

TEST(SignalWatcher, TheFirstSignalAsksToEndAndASecondEndsTheProcessAtOnce) {
  const struct {
    int first, second;
  } cases[] = {{SIGTERM, SIGTERM}, {SIGHUP, SIGINT}, {SIGINT, SIGHUP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = startWatchingProcess(fds[1]);
    ASSERT_GT(pid, 0);
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    ASSERT_EQ(kill(pid, c.first), 0);
    ASSERT_EQ(poll(&p, 1, 20000), 1) << "the first signal asked the program to end";
    char asked = 0;
    ASSERT_EQ(read(fds[0], &asked, 1), 1);
    close(fds[0]);
    EXPECT_EQ(asked, c.first);
    ASSERT_EQ(kill(pid, c.second), 0);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 2 * kSlowExitSeconds * 100 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.second)
        << "the second signal ended the process (status " << status << ")";
  }
}

}  // namespace
