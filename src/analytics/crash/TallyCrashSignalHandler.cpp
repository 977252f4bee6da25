/*
 * Keeps a process-wide callback list and a list of the actions each signal had before; both are
 * allocated once on first use and not freed. Registering a signal appends a pass-through entry,
 * installs signalEntry with SA_SIGINFO and SA_ONSTACK the first time only, and can put a callback
 * at the head. On delivery signalEntry calls the head entry, a callback can hand the signal on
 * through forward, and the pass-through entry offers it to the saved action. When nothing handles
 * it, the signal is raised again for the thread.
 */
#include "analytics/crash/TallyCrashSignalHandler.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "analytics/crash/AsyncList.h"
#include "analytics/crash/CrashReporterError.h"

namespace analytics::crash {

struct TallyCrashSignalHandler::Next {
  void* node;  // the callback list's node of the entry that passes it on
};

namespace {

struct CallbackEntry {
  TallyCrashSignalHandler::Callback callback = nullptr;
  void* context = nullptr;
};

struct PreviousAction {
  int signo = 0;
  struct sigaction action {};
};

// Process-wide; made before main and never destroyed, as signal handlers
// may run until the very end.
AsyncList<CallbackEntry>& callbacks() {
  static auto* list = new AsyncList<CallbackEntry>;
  return *list;
}
AsyncList<PreviousAction>& previousActions() {
  static auto* list = new AsyncList<PreviousAction>;
  return *list;
}
std::mutex& registrationLock() {
  static auto* m = new std::mutex;
  return *m;
}

// Calls only the first entry after `after`, or the head when it is null. That entry gets a Next
// only when a further entry exists, so a null Next marks the last one. Entries are not keyed by
// signal, so each sees every caught signal.
bool dispatch(int signo, siginfo_t* info, void* userContext, AsyncList<CallbackEntry>::Node* after) {
  auto& list = callbacks();
  list.setReading(true);
  auto* node = list.next(after);
  bool handled = false;
  if (node) {
    TallyCrashSignalHandler::Next next{node};
    handled = node->value.callback(signo, info, userContext, node->value.context,
                                   list.next(node) ? &next : nullptr);
  }
  list.setReading(false);
  return handled;
}

void signalEntry(int signo, siginfo_t* info, void* userContext) {
  // errno is saved and restored, so the interrupted code sees its own value.
  const int savedErrno = errno;
  if (!dispatch(signo, info, userContext, nullptr)) {
    // Raised again: it is delivered when the handler returns, to whatever
    // action the callbacks left in place.
    syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), signo);
  }
  errno = savedErrno;
}

bool passThrough(int signo, siginfo_t* info, void* userContext, void*, const TallyCrashSignalHandler::Next* next) {
  // Later entries get the signal first; the saved action for this signal is used only if none of
  // them handles it.
  if (TallyCrashSignalHandler::forward(next, signo, info, userContext)) return true;
  auto& list = previousActions();
  list.setReading(true);
  const struct sigaction* found = nullptr;
  for (auto* n = list.next(nullptr); n; n = list.next(n))
    if (n->value.signo == signo) {
      found = &n->value.action;
      break;
    }
  bool handled = false;
  if (found) {
    // A three-argument or an ordinary handler is called; SIG_IGN counts as handled without a call;
    // SIG_DFL or no saved action leaves the signal unhandled, so signalEntry raises it again.
    if (found->sa_flags & SA_SIGINFO) {
      found->sa_sigaction(signo, info, userContext);
      handled = true;
    } else if (found->sa_handler == SIG_IGN) {
      handled = true;
    } else if (found->sa_handler != SIG_DFL) {
      found->sa_handler(signo);
      handled = true;
    }
  }
  list.setReading(false);
  return handled;
}

// The alternate stack this thread installed, released when the thread ends.
struct ThreadStack {
  void* memory = nullptr;
  // Runs at thread exit. The alternate stack is disabled first, and only while it is still this
  // memory, so the kernel does not deliver onto unmapped memory.
  ~ThreadStack() {
    if (!memory) return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    }
    munmap(memory, TallyCrashSignalHandler::kAltStackSize);
  }
};
thread_local ThreadStack tStack;

}  // namespace

TallyCrashSignalHandler& TallyCrashSignalHandler::sharedHandler() {
  static auto* handler = new TallyCrashSignalHandler;
  return *handler;
}

bool TallyCrashSignalHandler::installAlternateStack() {
  stack_t current{};
  // An enabled stack of at least kAltStackSize bytes, set up elsewhere, is kept as it is.
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
      current.ss_size >= kAltStackSize)
    return true;
  if (tStack.memory) return true;
  void* m = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return false;
  stack_t s{};
  s.ss_sp = m;
  s.ss_size = kAltStackSize;
  if (sigaltstack(&s, nullptr) != 0) {
    munmap(m, kAltStackSize);
    return false;
  }
  tStack.memory = m;
  return true;
}

plat::Result<void> TallyCrashSignalHandler::registerHandlerWithSignal(int signo) {
  std::lock_guard<std::mutex> lock(registrationLock());
  if (!installAlternateStack())
    return crashReporterPosixError(errno, "Could not initialize alternative signal stack");
  // A pass-through entry is appended on every call, also for a signal seen before.
  callbacks().append(CallbackEntry{passThrough, nullptr});
  auto& previous = previousActions();
  previous.setReading(true);
  bool known = false;
  // Only the first registration of a signal installs signalEntry; installing it again would save
  // signalEntry itself as the previous action.
  for (auto* n = previous.next(nullptr); n; n = previous.next(n)) known = known || n->value.signo == signo;
  previous.setReading(false);
  if (known) return {};
  struct sigaction sa {};
  sa.sa_sigaction = signalEntry;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  PreviousAction old;
  old.signo = signo;
  if (sigaction(signo, &sa, &old.action) != 0)
    return crashReporterPosixError(errno, "Failed to register signal handler");
  previous.append(old);
  return {};
}

plat::Result<void> TallyCrashSignalHandler::registerHandlerForSignal(int signo, Callback callback, void* context) {
  VX_TRY(registerHandlerWithSignal(signo));
  callbacks().prepend(CallbackEntry{callback, context});
  return {};
}

void TallyCrashSignalHandler::resetHandlers() {
  std::lock_guard<std::mutex> lock(registrationLock());
  for (auto* list : {&callbacks()}) {
    while (auto* n = list->next(nullptr)) list->remove(n);
  }
  auto& previous = previousActions();
  while (auto* n = previous.next(nullptr)) previous.remove(n);
}

bool TallyCrashSignalHandler::forward(const Next* next, int signo, siginfo_t* info, void* userContext) {
  if (!next) return false;
  return dispatch(signo, info, userContext, static_cast<AsyncList<CallbackEntry>::Node*>(next->node));
}

}  // namespace analytics::crash
