#include "platform/core/SignalWatcher.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>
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
  sigaddset(&set, SIGHUP);
  return set;
}

// Ends the process as `signal` does by default: its action put back, then
// sent to this thread and let through.
[[noreturn]] void endBy(int signal) {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigaction(signal, &defaultAction, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  raise(signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  for (;;) pause();
}

}  // namespace

void SignalWatcher::blockEndingSignals() {
  const sigset_t set = endingSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int SignalWatcher::waitForEndingSignal(double seconds) {
  const sigset_t set = endingSignals();
  const double whole = std::floor(std::max(seconds, 0.0));
  timespec wait{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
  for (;;) {
    const int signal = sigtimedwait(&set, nullptr, &wait);
    if (signal > 0) return signal;
    if (errno != EINTR) return 0;
  }
}

void SignalWatcher::start() {
  Watcher& w = watcher();
  if (w.thread.joinable()) return;
  blockEndingSignals();
  w.stopping = false;
  w.thread = ThreadStartHooks::start([&w] {
    pthread_setname_np(pthread_self(), "vx-signals");
    const sigset_t set = endingSignals();
    bool asked = false;
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      if (w.stopping) return;
      if (asked) endBy(signal);
      asked = true;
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
