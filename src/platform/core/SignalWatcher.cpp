#include "platform/core/SignalWatcher.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/core/ShutdownOrder.h"
#include "platform/core/ThreadStartHooks.h"

namespace plat {

namespace {

struct Watcher {
  std::thread thread;
  std::atomic<bool> stopping{false};
};

Watcher& watcher() {
  static Watcher* w = new Watcher;  // the thread may outlive any static
  return *w;
}

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void SignalWatcher::start() {
  Watcher& w = watcher();
  if (w.thread.joinable()) return;
  const sigset_t set = endingSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  w.stopping = false;
  w.thread = ThreadStartHooks::start([&w, set] {
    pthread_setname_np(pthread_self(), "vx-signals");
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      if (w.stopping) return;
      ShutdownOrder::shared().request(signal);
    }
  });
}

// The thread is woken by a signal sent to it alone; it sees `stopping` and
// ends.
void SignalWatcher::stop() {
  Watcher& w = watcher();
  if (!w.thread.joinable()) return;
  w.stopping = true;
  pthread_kill(w.thread.native_handle(), SIGTERM);
  w.thread.join();
  const sigset_t set = endingSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace plat
