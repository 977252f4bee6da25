#pragma once
// The desktop's own programs (the opener, the mail program, the query for a
// scheme's handler), started with their arguments exactly as given: the
// program is looked up on PATH and no shell ever reads an argument, so a URL
// or a file name cannot become a command. Each starts clean (no signal
// blocked, default actions), as ChildProcess starts every program.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class DesktopProgram {
 public:
  // Starts `argv[0]` with the arguments that follow and returns at once.
  // When the program ends it is reaped on the main loop, which then calls
  // `exited` (when given) with its exit status (-1 when a signal ended
  // it). False when the program could not be started (logged).
  static bool start(const std::vector<std::string>& argv, std::function<void(int status)> exited = nullptr);
  // Runs the program to its end, at most `timeoutSeconds` (then it is
  // killed), and returns its standard output (at most 64 KiB kept) when it
  // exited with status 0. Blocks the calling thread.
  static std::optional<std::string> output(const std::vector<std::string>& argv, double timeoutSeconds);
};

}  // namespace plat
