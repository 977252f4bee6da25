// The signal watcher in a process of its own (the test program started
// again as the test's child): the first ending signal asks the program to
// end; a second, while the exit is still under way, ends the process at
// once by that signal's default action.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/core/ShutdownOrder.h"
#include "platform/core/SignalWatcher.h"
#include "support/TestChild.h"

namespace {

constexpr int kSlowExitSeconds = 10;

// The child: blocks the ending signals as the program's first line does,
// starts the watcher and says so, tells the number of the signal that asked
// it to end, then takes kSlowExitSeconds to do so.
void watchAndEndSlowly() {
  plat::SignalWatcher::blockEndingSignals();
  plat::SignalWatcher::start();
  plat::ShutdownOrder::shared().setWakeHandler(
      [] { vxtest::TestChild::tell(std::to_string(plat::ShutdownOrder::shared().requestingSignal())); });
  vxtest::TestChild::tell("watching");
  while (!plat::ShutdownOrder::shared().isRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::seconds(kSlowExitSeconds));
}

TEST(SignalWatcher, TheFirstSignalAsksToEndAndASecondEndsTheProcessAtOnce) {
  if (vxtest::TestChild::is("watcher")) return watchAndEndSlowly();
  const struct {
    int first, second;
  } cases[] = {{SIGTERM, SIGTERM}, {SIGHUP, SIGINT}, {SIGINT, SIGHUP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second));
    auto watcher = vxtest::TestChild::start("watcher");
    ASSERT_TRUE(watcher.nextMessage("the watcher started") == "watching");
    watcher.kill(c.first);
    const auto asked = watcher.nextMessage("the first signal asked the program to end");
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, std::to_string(c.first));
    watcher.kill(c.second);
    const auto end = watcher.wait("the second signal ended the process");
    EXPECT_EQ(end.signal, c.second) << "the second signal ended the process at once: it " << end;
  }
}

}  // namespace
