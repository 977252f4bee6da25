#pragma once
// The threads of the process and their registers, for the crash writer.
// Linux has no call that stops another thread of the own process and reads
// its registers, so each other thread is sent a signal whose handler saves
// its registers, says so and then waits until it is let go; threads that do
// not answer within a short time (blocked signal, stopped) are written
// without a state. Everything it uses is fixed in size: safe in a signal
// handler. One suspension at a time; a second one (a crash during a live
// report) gets no other threads' states.

#include <sys/types.h>

#include "analytics/crash/ThreadState.h"

namespace analytics::crash {

class ThreadSuspender {
 public:
  static constexpr int kMaxThreads = 256;

  // Installs the capture signal's handler. Not for the crash path; call it
  // before any suspension (enabling and live reports do).
  static bool install();

  // Lists the threads and suspends every one but the calling thread.
  void suspendAll();
  // Lets every suspended thread go and waits until each has left its handler.
  void resumeAll();

  int count() const { return count_; }
  pid_t thread(int i) const { return tids_[i]; }
  // The saved registers of a suspended thread; false when it did not answer.
  bool state(int i, ThreadState* out) const;

  static pid_t currentThread();

 private:
  pid_t tids_[kMaxThreads];
  int slot_[kMaxThreads];
  int count_ = 0;
  bool owner_ = false;
};

}  // namespace analytics::crash
