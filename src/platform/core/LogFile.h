#pragma once
// Sends the console log to a file instead of the terminal: the program's
// diagnostics (and the libraries' warnings it forwards) stay out of the
// user's way but are there to read after a run. Each run starts a file of
// its own and keeps the run before's as "<file>.1", so the log of a run
// that just failed is still there when the person looks, and the two never
// grow without end.

#include "platform/core/HeldPath.h"
#include "platform/core/Result.h"

namespace plat {

class LogFile {
 public:
  // Renames `path` (when there) to "<path>.1", replacing the one before,
  // makes a new `path` (mode 0600) and makes it the log's sink for the rest
  // of the process. Lines are written whole, from any thread. The error
  // names the file by its shown path.
  static Result<void> redirectLog(const HeldPath& path);
};

}  // namespace plat
