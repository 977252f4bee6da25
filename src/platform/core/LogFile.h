#pragma once
// Sends the console log to a file instead of the terminal: the program's
// diagnostics (and the libraries' warnings it forwards) stay out of the
// user's way but are there to read after a run. The file is started afresh
// each time it is opened, so it holds one run and never grows without end.

#include <string>

#include "platform/core/Result.h"

namespace plat {

class LogFile {
 public:
  // Truncates or creates `path` (mode 0600) and makes it the log's sink for
  // the rest of the process. Lines are written whole, from any thread.
  static Result<void> redirectLog(const std::string& path);
};

}  // namespace plat
