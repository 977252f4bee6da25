#pragma once
// Catches the fatal signals of the process and hands each one to a list of
// callbacks, the first of which is the crash reporter's. The actions
// installed for a signal before are kept; the pass-through entry at the tail
// of the list offers the signal to them. Handlers run on the thread's
// alternate signal stack, which every thread the program owns gets through
// the platform's thread-start hooks, so a stack overflow is caught too.

#include <signal.h>

#include "platform/core/Result.h"

namespace analytics::crash {

class TallyCrashSignalHandler {
 public:
  // The continuation a callback may use to pass the signal on.
  struct Next;
  using Callback = bool (*)(int signo, siginfo_t* info, void* userContext, void* context, const Next* next);

  static constexpr std::size_t kAltStackSize = 65536;

  static TallyCrashSignalHandler& sharedHandler();

  // Installs the handler for `signo` once (keeping the previous action) and
  // appends the pass-through entry to the callback list.
  plat::Result<void> registerHandlerWithSignal(int signo);
  // The same, then puts `callback` at the head of the list.
  plat::Result<void> registerHandlerForSignal(int signo, Callback callback, void* context);
  // Removes every callback and every remembered previous action; the
  // installed actions stay.
  static void resetHandlers();

  // Offers the signal to the entry after `next` (or the first entry).
  static bool forward(const Next* next, int signo, siginfo_t* info, void* userContext);

  // Gives the calling thread an alternate signal stack of kAltStackSize
  // unless it has one of that size; freed when the thread ends. Any thread.
  static bool installAlternateStack();

 private:
  TallyCrashSignalHandler() = default;
};

}  // namespace analytics::crash
