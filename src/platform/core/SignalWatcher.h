#pragma once
// SIGTERM, SIGINT and SIGHUP as a request to end, the same as the window's
// close button: the program then ends through its shutdown order, its data
// written, instead of being cut off wherever it is.
//
// `blockEndingSignals` blocks the three in the calling thread; `main` calls
// it on its first line, before any thread starts, so every thread inherits
// the mask and a signal that comes early waits for the watcher instead of
// ending the process by its default action. `start` starts one thread that
// waits for them: the first calls `ShutdownOrder::shared().request(signal)`,
// a second ends the process at once by the signal's default action (an
// exit that hangs can still be ended). `stop` ends that thread and lets the
// signals through again, so one arriving while the exit handlers run ends
// the process as usual. Main thread.

namespace plat {

class SignalWatcher {
 public:
  static void blockEndingSignals();
  // Waits at most `seconds` for an ending signal that is blocked (a process
  // with no watcher, handing a URL over); returns it, or 0 when none came.
  static int waitForEndingSignal(double seconds);
  static void start();
  static void stop();
};

}  // namespace plat
