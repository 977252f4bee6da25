#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/NetworkActivity.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "platform/store/SecretStore.h"
#include "platform/store/Settings.h"
#include "platform/store/UserDefaults.h"
#include "support/TestChild.h"

namespace vxtest {

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vexlo-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("TempDir: mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() { plat::removeTree(path_); }

namespace {

std::string& newestRoot() {
  static std::string root;
  return root;
}

}  // namespace

const std::string& TestEnvironment::currentRoot() { return newestRoot(); }

TestEnvironment::TestEnvironment() {
  if (TestChild::parentRoot().empty()) ownRoot_.emplace();
  root_ = ownRoot_ ? ownRoot_->path() : TestChild::parentRoot();
  previousRoot_ = std::exchange(newestRoot(), root_);
  if (const char* h = getenv("VEXLO_HOME")) {
    hadHome_ = true;
    previousHome_ = h;
  }
  setenv("VEXLO_HOME", root_.c_str(), 1);
  auto paths = std::make_shared<plat::Paths>(root_);
  plat::Paths::setShared(paths);
  plat::UserDefaults::setStandard(std::make_shared<plat::UserDefaults>(paths->defaultsFile()));
  plat::SecretStore::setShared(std::make_shared<plat::SecretStore>(paths->secretsFile()));
  plat::Settings::setShared(nullptr);  // rebuilt on demand from this root
  clock_ = std::make_shared<plat::VirtualClock>();
  loop_ = std::make_shared<plat::RunLoop>(clock_);
  previousLoop_ = plat::RunLoop::setMain(loop_);
}

void TestEnvironment::holdRoot() {
  auto held = std::make_shared<plat::Paths>(root_);
  const auto prepared = held->prepareRoot();
  ASSERT_TRUE(prepared.ok()) << prepared.error().localizedDescription();
  plat::Paths::setShared(held);
  heldRoot_ = true;
}

TestEnvironment::~TestEnvironment() {
  // The log would go on writing the descriptor's paths as this root.
  if (heldRoot_) plat::Log::setShownPath("", "");
  plat::RunLoop::setMain(previousLoop_);
  plat::UserDefaults::setStandard(nullptr);
  plat::SecretStore::setShared(nullptr);
  plat::Settings::setShared(nullptr);
  plat::Paths::setShared(nullptr);
  if (hadHome_) setenv("VEXLO_HOME", previousHome_.c_str(), 1);
  else unsetenv("VEXLO_HOME");
  newestRoot() = previousRoot_;
}

std::string testDataPath(const std::string& name) {
  std::string path = std::string(VX_SOURCE_DIR) + "/tests/data/" + name;
  if (access(path.c_str(), R_OK) != 0) ADD_FAILURE() << "test data file missing: " << path;
  return path;
}

ShellRun runShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

bool waitForNetworkWorkToEnd(double seconds) {
  const auto by = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (plat::NetworkActivity::shared().count() != 0) {
    if (std::chrono::steady_clock::now() >= by) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void runOnAnotherThread(const std::function<void()>& fn) { std::thread(fn).join(); }

}  // namespace vxtest
