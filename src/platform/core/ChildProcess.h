#pragma once
// A program the process starts, started clean and never left a zombie. The
// program is looked up on PATH and gets its arguments exactly as given (no
// shell reads them). It starts with no signal blocked and every signal's
// action at its default, whatever this process blocks or ignores: the
// program's threads block SIGTERM, SIGINT and SIGHUP for the signal
// watcher, and a browser or mail program that inherited that would ignore
// `kill` and Ctrl-C. It gets descriptors 0, 1 and 2 only, whatever a
// library left open without close-on-exec, and the environment the process
// was started with once the process kept it (keepStartingEnvironment).
//
// A child is either waited for where it was started (`wait`, which blocks)
// or handed to the main run loop (`reapOnMainLoop`): one thread of the
// platform watches every handed-over child and, when one ends, posts to
// that loop, which reaps it there without blocking (a loop that has ended
// by then, as a test's may, leaves the reaping to the watching thread and
// drops the callback). A ChildProcess dropped without either is handed
// over with no callback.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Descriptor.h"
#include "platform/core/Result.h"

namespace plat {

class ChildProcess {
 public:
  // Where the child's output goes; the defaults keep this process's own.
  struct Streams {
    int output = -1;            // made the child's standard output when >= 0
    bool errorsDropped = false;  // standard error to /dev/null
  };
  using Exited = std::function<void(int status)>;

  // Starts `argv[0]` with the arguments that follow.
  static Result<ChildProcess> start(const std::vector<std::string>& argv);
  static Result<ChildProcess> start(const std::vector<std::string>& argv, const Streams& streams);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // Sends `signal` to the child (while it is still this object's).
  void kill(int signal) const;
  // Blocks the calling thread until the child ends, reaps it and returns
  // its status.
  int wait();
  // The same, but only until `deadline`: nothing when the child still runs
  // then (it stays this object's, to be killed or waited for).
  std::optional<int> waitUntil(Deadline deadline);
  // Gives the child to the main loop: when it ends it is reaped there and
  // `exited` (when given) runs there with its status.
  void reapOnMainLoop(Exited exited = nullptr);

  // A child's status from waitpid's: its exit code, or -1 when a signal
  // ended it.
  static int statusOf(int waitStatus);

  // Every child started from now on gets the environment as it is at this
  // call, whatever the process sets for itself later (the program tunes
  // its renderer through its own environment, and a browser it starts
  // must not inherit that). The program calls it first thing in main.
  // Until then, and after forgetStartingEnvironment (for tests), a child
  // gets the environment as it is when the child starts. Any thread.
  static void keepStartingEnvironment();
  static void forgetStartingEnvironment();

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
};

}  // namespace plat
