/*
 * Lets a test run part of itself in a second process and talk to it. In the parent, start or
 * startProgram calls launch, which spawns the program with its standard output on a pipe.
 * nextMessage and wait read that pipe into text_, and nextMessage hands out the marked lines in
 * order past heard_. In the child, main calls takeOptions before the tests and finish after them,
 * and the test branches on is(role) and reports with tell.
 */
#include "support/TestChild.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <thread>
#include <utility>

#include "support/TestEnvironment.h"

// The child is the test program started again through /proc/self/exe (the
// very file this process runs, even if a build has replaced it since) with
// GoogleTest's filter naming the running test and options of this helper
// that main takes out of argv: the role, the argument, the parent's data
// root and the parent's process id. Its standard output is a pipe the
// parent reads while it waits; a line the child tells begins with kMarker,
// so GoogleTest's own report around it does not disturb it. A child ends
// with its parent, so a test program killed at a time-out leaves none
// behind (a writer looping until killed, say).

namespace vxtest {

namespace {

constexpr std::string_view kRoleOption = "--vx_test_child=";
constexpr std::string_view kArgumentOption = "--vx_test_child_argument=";
constexpr std::string_view kRootOption = "--vx_test_child_root=";
constexpr std::string_view kParentOption = "--vx_test_child_parent=";
// The leading newline starts each message on a line of its own even when earlier output lacks a
// trailing newline.
constexpr std::string_view kMarker = "\nvx-test-child: ";

// takeOptions fills this from argv; reached records that the test called is() with the child's own
// role, which finish requires.
struct Options {
  std::string role, argument, parentRoot, parent;
  bool reached = false;
};

Options& options() {
  static Options o;
  return o;
}

// Per-test counters for numbered(); once listen() registers CallCountReset, they are cleared at
// each test start, so numbering restarts at 1.
std::map<std::string, int>& callCounts() {
  static std::map<std::string, int> counts;
  return counts;
}

class CallCountReset final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { callCounts().clear(); }
};

// With CLD_EXITED, si_status holds the exit code; otherwise it is read as the signal number.
void fill(const siginfo_t& info, TestChild::End* end) {
  if (info.si_code == CLD_EXITED) end->exitCode = info.si_status;
  else end->signal = info.si_status;
}

std::string shown(const std::string& output) {
  return output.empty() ? std::string(" (it wrote nothing)") : "; it wrote:\n" + output;
}

}  // namespace

bool TestChild::is(const std::string& role) {
  // An empty role never matches, so the parent, whose role is empty, never takes a child's part.
  if (role.empty() || options().role != role) return false;
  options().reached = true;
  return true;
}

const std::string& TestChild::role() { return options().role; }
const std::string& TestChild::argument() { return options().argument; }
const std::string& TestChild::parentRoot() { return options().parentRoot; }

void TestChild::tell(const std::string& message) {
  // The line is written straight to the descriptor, past stdout's buffer, so it reaches the pipe
  // at once.
  const std::string line = std::string(kMarker) + message + "\n";
  (void)!::write(STDOUT_FILENO, line.data(), line.size());
}

// Compacts argv in place, keeping argv[0] and every argument that matches none of the four
// prefixes; a repeated option keeps its last value.
void TestChild::takeOptions(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    bool taken = false;
    for (auto [option, value] :
         {std::pair{kRoleOption, &options().role}, std::pair{kArgumentOption, &options().argument},
          std::pair{kRootOption, &options().parentRoot}, std::pair{kParentOption, &options().parent}})
      if (arg.starts_with(option)) {
        *value = arg.substr(option.size());
        taken = true;
      }
    if (!taken) argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  if (role().empty()) return;
  // The parent may have ended before the signal was asked for.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Comparing with the id the parent passed catches that case, because after the parent's death
  // getppid names another process.
  if (std::to_string(getppid()) != options().parent) std::_Exit(EXIT_FAILURE);
}

void TestChild::listen() { ::testing::UnitTest::GetInstance()->listeners().Append(new CallCountReset); }

// In a child only, a filter that selected zero or several tests, or a test that never reached is()
// for this role, makes the status 1 even when the tests passed.
int TestChild::finish(int testsStatus) {
  if (role().empty()) return testsStatus;
  const int ran = ::testing::UnitTest::GetInstance()->test_to_run_count();
  int status = testsStatus;
  if (ran != 1) {
    std::printf("TestChild: the child for \"%s\" ran %d tests instead of its one\n", role().c_str(), ran);
    status = 1;
  } else if (!options().reached) {
    std::printf("TestChild: the test never came to its part as \"%s\"\n", role().c_str());
    status = 1;
  }
  std::fflush(stdout);
  return status;
}

TestChild TestChild::start(const std::string& role, const std::string& argument) {
  // A child that reaches this point did not branch on is(), and starting another child would
  // repeat itself.
  if (!TestChild::role().empty()) {
    ADD_FAILURE() << "TestChild: the child for \"" << TestChild::role()
                  << "\" came to its parent's part, which starts a child for \"" << role << "\"";
    return TestChild();
  }
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) {
    ADD_FAILURE() << "TestChild: no test runs to start again";
    return TestChild();
  }
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // For test Suite.Case, role "writer" and parent pid 1234, this gives /proc/self/exe
  // --gtest_filter=Suite.Case --vx_test_child=writer --vx_test_child_parent=1234, plus the
  // argument and root options when they are set.
  std::vector<std::string> argv{"/proc/self/exe", "--gtest_filter=" + name, std::string(kRoleOption) + role,
                                std::string(kParentOption) + std::to_string(getpid())};
  if (!argument.empty()) argv.push_back(std::string(kArgumentOption) + argument);
  if (const std::string& root = TestEnvironment::currentRoot(); !root.empty())
    argv.push_back(std::string(kRootOption) + root);
  return launch(argv, name + " as \"" + role + "\"");
}

TestChild TestChild::startProgram(const std::vector<std::string>& argv) {
  std::string name;
  for (const auto& a : argv) name += (name.empty() ? "" : " ") + a;
  return launch(argv, name);
}

// Each name counts separately within a test: numbered("open") gives "open 1", then "open 2".
std::string TestChild::numbered(const std::string& name) { return name + " " + std::to_string(++callCounts()[name]); }

TestChild TestChild::launch(const std::vector<std::string>& argv, std::string name) {
  TestChild child;
  child.name_ = std::move(name);
  auto pipe = plat::Descriptor::pipe();
  if (!pipe) {
    ADD_FAILURE() << child.name_ << ": " << pipe.error().localizedDescription();
    return child;
  }
  plat::ChildProcess::Streams streams;
  streams.output = pipe->writeEnd.get();
  auto started = plat::ChildProcess::start(argv, streams);
  // The parent's copy of the write end is closed so that the read end can reach end-of-file once
  // the child closes its own; while that copy stays open, the pipe never reports the close.
  pipe->writeEnd.reset();
  if (!started) {
    ADD_FAILURE() << child.name_ << ": " << started.error().localizedDescription();
    return child;
  }
  child.process_.emplace(std::move(*started));
  child.output_ = std::move(pipe->readEnd);
  return child;
}

TestChild& TestChild::operator=(TestChild&& other) noexcept {
  if (this != &other) {
    stop();
    process_ = std::move(other.process_);
    output_ = std::move(other.output_);
    text_ = std::move(other.text_);
    heard_ = other.heard_;
    name_ = std::move(other.name_);
  }
  return *this;
}

TestChild::~TestChild() { stop(); }

void TestChild::stop() {
  if (!process_ || process_->pid() <= 0) return;
  process_->kill(SIGKILL);
  process_->wait();
}

void TestChild::kill(int signal) const {
  if (process_) process_->kill(signal);
}

// Returns false when nothing is readable by the deadline. A read of 0 or an error closes output_,
// which callers then treat as the end of the output.
bool TestChild::readOutput(plat::Deadline deadline) {
  if (!output_ || !plat::readyBy(output_.get(), deadline)) return false;
  char buffer[4096];
  const ssize_t n = plat::retryOnInterrupt([&] { return ::read(output_.get(), buffer, sizeof buffer); });
  if (n > 0) text_.append(buffer, size_t(n));
  else output_.reset();
  return true;
}

std::optional<std::string> TestChild::nextMessage(const std::string& what, double seconds) {
  if (!process_) return std::nullopt;  // starting it failed the test already
  const plat::Deadline deadline = plat::deadlineAfter(seconds);
  for (;;) {
    // The search starts at heard_, so each message is returned once, and a marker whose newline
    // has not arrived yet waits for more input.
    if (const size_t at = text_.find(kMarker, heard_); at != std::string::npos) {
      const size_t from = at + kMarker.size(), end = text_.find('\n', from);
      if (end != std::string::npos) {
        heard_ = end;
        return text_.substr(from, end - from);
      }
    }
    if (!output_) {
      ADD_FAILURE() << name_ << ": " << what << ": the child closed its output before telling" << shown(text_);
      return std::nullopt;
    }
    if (!readOutput(deadline)) {
      ADD_FAILURE() << name_ << ": " << what << ": the child told nothing within " << seconds << " s"
                    << shown(text_);
      return std::nullopt;
    }
  }
}

// WNOWAIT leaves the child unreaped for process_->wait(). While the child runs, WNOHANG leaves
// si_pid at 0, which the pid check reads as not ended.
bool TestChild::hasEnded(End* end) const {
  const pid_t pid = process_->pid();
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid)
    return false;
  fill(info, end);
  return true;
}

TestChild::End TestChild::wait(const std::string& what, double seconds) {
  End end;
  if (!process_ || process_->pid() <= 0) {
    end.output = text_;
    return end;
  }
  const plat::Deadline deadline = plat::deadlineAfter(seconds);
  while (!hasEnded(&end)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << name_ << ": " << what << ": the child still ran after " << seconds << " s and is killed"
                    << shown(text_);
      process_->kill(SIGKILL);
      siginfo_t info{};
      // This blocks until the killed child is gone, still without reaping it.
      plat::retryOnInterrupt(
          [&] { return ::waitid(P_PID, static_cast<id_t>(process_->pid()), &info, WEXITED | WNOWAIT); });
      fill(info, &end);
      break;
    }
    // A child that writes much would stop at a full pipe: read while waiting.
    const plat::Deadline slice = std::min(deadline, plat::deadlineAfter(0.01));
    if (output_) readOutput(slice);
    else std::this_thread::sleep_until(slice);
  }
  process_->wait();
  // Drains what is already buffered; readOutput returns false once nothing more is ready or the
  // read end is closed.
  while (readOutput(plat::deadlineAfter(0))) {
  }
  end.output = text_;
  return end;
}

std::ostream& operator<<(std::ostream& out, const TestChild::End& end) {
  if (end.signal != 0) out << "was ended by signal " << end.signal << " (" << strsignal(end.signal) << ")";
  else out << "exited with status " << end.exitCode;
  return out << shown(end.output);
}

}  // namespace vxtest
