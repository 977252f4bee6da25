#pragma once
// A process of its own for a test: this test program run again for the
// running test alone, in a role the test names, or another program. Either
// is started clean through plat::ChildProcess, never as a fork of the test
// program: a fork copies only the calling thread, and a lock another thread
// held at that moment (the log's, a queue's, the allocator's) stays held in
// the copy forever. Every wait on the child is bounded: past its seconds it
// fails the test, naming what it waited for and showing what the child
// wrote, and the child is killed.
//
// A test that runs itself again asks for its role first:
//
//   TEST(Suite, Name) {
//     if (vxtest::TestChild::is("writer")) return writeUntilKilled(vxtest::TestChild::argument());
//     auto writer = vxtest::TestChild::start("writer", path);
//     ...
//   }
//
// The child runs the test under its fixture (a TestEnvironment there keeps
// the data root of the parent's), with the test's own parameter, and its
// exit status is GoogleTest's verdict: a failure in the child ends it with
// status 1 and the parent sees the child's report with its own failure.
// What the child writes on its standard output is kept for that report;
// `tell` sends a line the parent takes with `nextMessage`. Main thread.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/ChildProcess.h"
#include "platform/core/Descriptor.h"

namespace vxtest {

class TestChild {
 public:
  // How long a wait lasts by default: far above what a loaded machine needs
  // to start a sanitized test program and run one test, and below CTest's
  // time-out, so a hang fails with a message instead.
  static constexpr double kPatienceSeconds = 60;

  // How the child ended, and everything it wrote on its standard output.
  struct End {
    int exitCode = -1;  // when it exited
    int signal = 0;     // the signal that ended it, else 0
    std::string output;
    bool passed() const { return signal == 0 && exitCode == 0; }
  };

  // --- In the child -------------------------------------------------------
  // True in the child started for `role`; the child notes that its test
  // reached its part, and fails when it never does.
  static bool is(const std::string& role);
  // The role of this run: "" in the test program's own run.
  static const std::string& role();
  // The text the parent gave `start`; "" in the test program's own run.
  static const std::string& argument();
  // The parent's data root, which a TestEnvironment in the child keeps.
  static const std::string& parentRoot();
  // Tells the parent `message` (one line, no newline). Any thread.
  static void tell(const std::string& message);

  // --- In the test program's main ----------------------------------------
  // Takes this program's child options out of argv, before GoogleTest reads it.
  static void takeOptions(int& argc, char** argv);
  // Counts the calls of `numbered` afresh for each test; after
  // InitGoogleTest.
  static void listen();
  // The program's exit status: `testsStatus`, or a failure when a child ran
  // no test or its test never reached its part.
  static int finish(int testsStatus);

  // --- In the parent ------------------------------------------------------
  // Starts this program again for the running test alone, as the child for
  // `role`. A child cannot start one (its test came to its parent's part):
  // that fails the test, as a child that cannot start does; either gives a
  // TestChild that never started.
  static TestChild start(const std::string& role, const std::string& argument = "");
  // Starts another program (`argv[0]` with the arguments that follow).
  static TestChild startProgram(const std::vector<std::string>& argv);
  // `name` followed by the number of its calls so far in the running test,
  // counting this one ("name 1", "name 2", ...): a role for a helper that
  // starts a child at each call, so that the child, running the test again,
  // knows which call is its own.
  static std::string numbered(const std::string& name);

  TestChild(TestChild&& other) noexcept = default;
  TestChild& operator=(TestChild&& other) noexcept;
  TestChild(const TestChild&) = delete;
  TestChild& operator=(const TestChild&) = delete;
  // Kills and reaps a child still running.
  ~TestChild();

  bool started() const { return process_.has_value(); }
  // Sends `signal` to the child while it runs.
  void kill(int signal) const;
  // The next line the child tells; when none comes within `seconds`, or the
  // child ends first, fails the test naming `what` and gives nothing.
  std::optional<std::string> nextMessage(const std::string& what, double seconds = kPatienceSeconds);
  // Waits for the child to end and reaps it; when it still runs after
  // `seconds`, fails the test naming `what` and kills it.
  End wait(const std::string& what, double seconds = kPatienceSeconds);

 private:
  TestChild() = default;
  static TestChild launch(const std::vector<std::string>& argv, std::string name);
  // Reads what the child wrote until `deadline`; false when nothing came.
  bool readOutput(plat::Deadline deadline);
  bool hasEnded(End* end) const;
  void stop();

  std::optional<plat::ChildProcess> process_;
  plat::Descriptor output_;
  std::string text_;
  size_t heard_ = 0;
  std::string name_;
};

// "exited with status 1" or "was ended by signal 9 (Killed)", then what it
// wrote, for a failure message.
std::ostream& operator<<(std::ostream& out, const TestChild::End& end);

}  // namespace vxtest
