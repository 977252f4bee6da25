#pragma once
// Test harness: a private data root per test and a main run loop on a
// virtual clock. Use `VexloTest` as the fixture base, or the pieces alone.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace vxtest {

// A fresh folder under the system temporary directory, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Installs a private data root (paths, defaults, secrets, settings) and a
// virtual-clock main loop; restores the previous ones when destroyed. In a
// test's child (TestChild) the root is the parent's, left in place.
class TestEnvironment {
 public:
  TestEnvironment();
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;
  const std::string& root() const { return root_; }
  // Holds the root open as the program does once it has judged it
  // (Paths::prepareRoot): from then on the shared Paths hand out paths
  // through its descriptor ("/proc/self/fd/N/..."). A failure fails the
  // running test.
  void holdRoot();
  plat::RunLoop& loop() { return *loop_; }
  plat::VirtualClock& clock() { return *clock_; }
  // The root of the newest TestEnvironment alive; "" when there is none.
  static const std::string& currentRoot();

 private:
  std::optional<TempDir> ownRoot_;
  std::string root_;
  std::string previousRoot_;
  std::shared_ptr<plat::VirtualClock> clock_;
  std::shared_ptr<plat::RunLoop> loop_;
  std::shared_ptr<plat::RunLoop> previousLoop_;
  std::string previousHome_;
  bool hadHome_ = false;
  bool heldRoot_ = false;
};

class VexloTest : public ::testing::Test {
 protected:
  TestEnvironment env;
  plat::RunLoop& loop() { return env.loop(); }
};

// Waits, in real time, until the network work a test started (connections
// run on threads of their own, counted by plat::NetworkActivity) has ended,
// so that no connection thread is still using its TLS state when the test
// program ends. False when some is still running after `seconds`.
bool waitForNetworkWorkToEnd(double seconds = 10);

// Runs `fn` on a thread of its own and waits for it: the wrong thread for
// the objects of the calling one (thread-check death tests).
void runOnAnotherThread(const std::function<void()>& fn);

// Path of a photo in the repository's tests/data ("astronaut.png",
// "coffee.png"). A missing file fails the running test, naming it.
std::string testDataPath(const std::string& name);

// What a shell command printed (standard output and whatever it sends
// there) and its exit status (-1 when it did not exit by itself).
struct ShellRun {
  int status = -1;
  std::string output;
};
ShellRun runShell(const std::string& command);

}  // namespace vxtest
