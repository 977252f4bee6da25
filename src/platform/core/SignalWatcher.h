#pragma once
// SIGTERM and SIGINT as a request to end, the same as the window's close
// button: the program then ends through its shutdown order, its data
// written, instead of being cut off wherever it is.
//
// `start` blocks both signals in the calling thread and starts one thread
// that waits for them and calls `ShutdownOrder::shared().request(signal)`.
// Call it before any other thread starts (every later thread inherits the
// mask, so no other thread takes the signal). `stop` ends that thread and
// lets the signals through again, so one arriving while the exit handlers
// run ends the process as usual. Main thread.

namespace plat {

class SignalWatcher {
 public:
  static void start();
  static void stop();
};

}  // namespace plat
