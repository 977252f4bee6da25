#pragma once
// Runs a program as a user would from a terminal and keeps what it printed.

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

struct ProgramRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // what it wrote to stdout
  std::string err;  // what it wrote to stderr
  bool hung = false;  // killed by the hang guard
};

// A program started in the background (pid -1 when it could not start).
struct StartedProgram {
  pid_t pid = -1;
  std::string cwd;
};

// Runs `argv` in the folder `cwd` with the test's environment changed as
// given ("NAME=value" sets, "NAME" alone removes). stdout and stderr are
// kept in files under `cwd` while it runs.
ProgramRun runIn(const std::string& cwd, const std::vector<std::string>& argv,
                 const std::vector<std::string>& envChanges);
// The same in two halves, so several may run side by side or a test may
// signal one: `finish` waits for it, at most `hangGuardSeconds` of real time
// (0: no limit) before it kills it and says so.
StartedProgram startIn(const std::string& cwd, const std::vector<std::string>& argv,
                       const std::vector<std::string>& envChanges);
ProgramRun finish(const StartedProgram& started, double hangGuardSeconds = 0);

// The lines of `text`, without their newlines.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace e2e
