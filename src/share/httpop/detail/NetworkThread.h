#pragma once
// The one process-wide network thread of the operation library, named
// "HTHTTP": it runs its own run loop (on the real clock) for the life of the
// process. Every connection of every operation delivers its events there.

#include <functional>

namespace plat {
class RunLoop;
}

namespace httpop::detail {

class NetworkThread {
 public:
  // Starts the thread on first use.
  static plat::RunLoop& runLoop();
  static bool isCurrent();
  // Runs `fn` on the network thread and waits for it; at once when already there.
  static void performAndWait(const std::function<void()>& fn);
};

}  // namespace httpop::detail
