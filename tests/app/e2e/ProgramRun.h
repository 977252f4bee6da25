#pragma once
// Runs a program as a user would from a terminal and keeps what it printed.

#include <sys/types.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace e2e {

struct ProgramRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // what it wrote to stdout
  std::string err;  // what it wrote to stderr
  bool hung = false;  // still running when the wait ran out, so killed
};

// A program started in the folder `cwd` with the test's environment changed
// as given ("NAME=value" sets, "NAME" alone removes), running until
// `finish`; killed if still running when destroyed. stdout and stderr are
// kept in files under `cwd` while it runs.
class StartedProgram {
 public:
  StartedProgram(const std::string& cwd, const std::vector<std::string>& argv, const std::vector<std::string>& envChanges);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // Waits at most `seconds` (real time) for it to end, then kills it; what
  // it printed, and its status (-1 when it was killed).
  ProgramRun finish(double seconds);

 private:
  std::string cwd_;
  int pid_ = -1;
};

// How long a run waits by default before it kills the program: far above
// what a loaded machine needs for a sanitized program to play a script, and
// below CTest's time-out, so a program that hangs fails its test (`hung`)
// and the rest of the test program still runs.
inline constexpr double kRunPatienceSeconds = 240;

// Runs `argv` in the folder `cwd` with the test's environment changed as
// given ("NAME=value" sets, "NAME" alone removes), for at most `seconds`.
// stdout and stderr are kept in files under `cwd` while it runs.
ProgramRun runIn(const std::string& cwd, const std::vector<std::string>& argv,
                 const std::vector<std::string>& envChanges, double seconds = kRunPatienceSeconds);

// The lines of `text`, without their newlines.
std::vector<std::string> linesOf(const std::string& text);

// The whole text of the file at `path` ("" when it cannot be read).
std::string fileText(const std::string& path);

// Waits (real time) until `done` holds, looking every `stepMs`
// milliseconds; false when `seconds` passed first.
bool waitFor(const std::function<bool()>& done, double seconds, int stepMs = 20);

}  // namespace e2e
