#pragma once
// Work that every thread the program owns runs for itself before it runs
// anything else: the queues' threads, the operation queue's workers and the
// other threads the platform starts. A hook added while such a thread already
// runs reaches it before its next block, so the order of start-up does not
// matter. Hooks stay for the life of the process.

#include <functional>
#include <thread>

namespace plat {

class ThreadStartHooks {
 public:
  using Hook = std::function<void()>;

  // Adds a hook; it runs on the calling thread at once and on every owned
  // thread at its start or before its next block. Any thread.
  static void add(Hook hook);
  // Runs the hooks this thread has not run yet. Owned threads call it at
  // their start and before each block; it costs one atomic load when there
  // is nothing new.
  static void runPending();
  // Starts an owned thread: the hooks run on it before `body`.
  static std::thread start(std::function<void()> body);
};

}  // namespace plat
