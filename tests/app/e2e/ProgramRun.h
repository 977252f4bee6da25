#pragma once
// Runs a program as a user would from a terminal and keeps what it printed.

#include <string>
#include <vector>

namespace e2e {

struct ProgramRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // what it wrote to stdout
  std::string err;  // what it wrote to stderr
};

// Runs `argv` in the folder `cwd` with the test's environment changed as
// given ("NAME=value" sets, "NAME" alone removes). stdout and stderr are
// kept in files under `cwd` while it runs.
ProgramRun runIn(const std::string& cwd, const std::vector<std::string>& argv,
                 const std::vector<std::string>& envChanges);

// The lines of `text`, without their newlines.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace e2e
