/*
 * Lists the process's threads from /proc/self/task and sends each other thread a real-time signal
 * whose handler copies its registers into a shared slot and then sleeps until it is released.
 * suspendAll fills the list, signals the threads and waits up to 250 ms for them to save; state
 * reads a slot; resumeAll sets the release flag, waits up to 250 ms for the handlers to leave and
 * clears the slots' ids. gBusy lets one suspender at a time own the shared slots, and install must
 * run first, since with gSignal still zero no thread is signalled.
 */
#include "analytics/crash/ThreadSuspender.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace analytics::crash {

namespace {

// Slot i belongs to the suspender's i-th listed thread; the handler finds its slot by matching
// tid, so a slot whose tid is 0 is never matched by a running thread.
struct Slot {
  std::atomic<pid_t> tid{0};
  std::atomic<int> saved{0};   // the handler stored `state`
  std::atomic<int> inside{0};  // the handler has not left yet
  ThreadState state;
};

// Shared by every suspender: gBusy is 1 while one owns the slots, and gRelease becomes 1 when
// resumeAll lets every waiting handler go.
Slot gSlots[ThreadSuspender::kMaxThreads];
std::atomic<int> gBusy{0};
std::atomic<int> gRelease{0};
int gSignal = 0;

// The record layout getdents64 fills in; d_reclen is each record's full length, padding included,
// and is the only safe way to reach the next record.
struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// A clock that does not jump with wall-clock changes, so the deadlines hold; for example 3 s and
// 500000000 ns give 3500.
long monotonicMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// `nanos` goes straight into tv_nsec, so it must stay below one second.
void pause(long nanos) {
  timespec ts{0, nanos};
  nanosleep(&ts, nullptr);
}

// errno is restored because the interrupted thread may be between a call and its errno check.
// `inside` is set before the copy so resumeAll waits for this handler, and `saved` only after the
// copy so a reader never sees half a state. A thread whose id is in no slot returns at once.
void captureHandler(int, siginfo_t*, void* userContext) {
  const int savedErrno = errno;
  const pid_t self = ThreadSuspender::currentThread();
  for (Slot& s : gSlots) {
    if (s.tid.load() != self) continue;
    s.inside.store(1);
    s.state = ThreadState::fromUserContext(userContext);
    s.saved.store(1);
    while (gRelease.load() == 0) pause(1000000);
    s.inside.store(0);
    break;
  }
  errno = savedErrno;
}

}  // namespace

pid_t ThreadSuspender::currentThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Runs the setup once; every later call returns the first call's result.
bool ThreadSuspender::install() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    // A real-time signal the platform leaves to programs.
    gSignal = SIGRTMIN + 3;
    struct sigaction sa {};
    sa.sa_sigaction = captureHandler;
    // SA_ONSTACK runs the handler on the thread's alternate stack when it has one; SA_RESTART
    // resumes interrupted system calls instead of failing them with EINTR.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ok = sigaction(gSignal, &sa, nullptr) == 0;
  });
  return ok;
}

void ThreadSuspender::suspendAll() {
  count_ = 0;
  const pid_t self = currentThread();
  // Raw system calls into a fixed stack buffer, with no allocation; if the open fails, no thread
  // is listed and none is signalled.
  const int fd = static_cast<int>(syscall(SYS_open, "/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd < 0) return;
  alignas(8) char buf[4096];
  for (;;) {
    const long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (n <= 0) break;
    for (long off = 0; off < n;) {
      auto* d = reinterpret_cast<LinuxDirent64*>(buf + off);
      off += d->d_reclen;
      // Skips "." and ".." and any other name not starting with a digit; entries past kMaxThreads
      // are read but dropped.
      if (d->d_name[0] < '0' || d->d_name[0] > '9' || count_ >= kMaxThreads) continue;
      pid_t tid = 0;
      // Decimal parse, for example "1234" gives 1234.
      for (const char* c = d->d_name; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
      // -1 means "not signalled"; it becomes the slot index only after the signal was sent.
      slot_[count_] = -1;
      tids_[count_++] = tid;
    }
  }
  syscall(SYS_close, fd);

  int expected = 0;
  // Without the handler installed, or while another suspension holds the slots, the thread list is
  // kept but no thread is signalled.
  owner_ = gSignal != 0 && gBusy.compare_exchange_strong(expected, 1);
  if (!owner_) return;
  // Cleared before the first signal, so every handler that starts now waits.
  gRelease.store(0);
  const pid_t pid = getpid();
  for (int i = 0; i < count_; ++i) {
    // The calling thread keeps slot -1, so state() reports no registers for it.
    if (tids_[i] == self) continue;
    Slot& s = gSlots[i];
    // The flags are reset and the id stored before the signal, so the handler finds its slot and
    // no earlier round's `saved` is read.
    s.saved.store(0);
    s.inside.store(0);
    s.tid.store(tids_[i]);
    // tgkill addresses the thread inside this process; if it fails (the thread has exited), the
    // slot's id is cleared again.
    if (syscall(SYS_tgkill, pid, tids_[i], gSignal) == 0) slot_[i] = i;
    else s.tid.store(0);
  }
  // Wait a short while for every signalled thread to save its registers.
  const long deadline = monotonicMillis() + 250;
  // One deadline for all threads, so the whole wait is at most 250 ms, however many threads there
  // are.
  for (int i = 0; i < count_; ++i) {
    if (slot_[i] < 0) continue;
    while (gSlots[i].saved.load() == 0 && monotonicMillis() < deadline) pause(100000);
  }
}

void ThreadSuspender::resumeAll() {
  if (!owner_) return;
  gRelease.store(1);
  // A thread that did not answer in time may still arrive: its slot keeps
  // its id until the release, so it finds the release set and leaves.
  const long deadline = monotonicMillis() + 250;
  for (int i = 0; i < count_; ++i) {
    if (slot_[i] < 0) continue;
    // Waits for each thread to have saved and then left; once the shared deadline passes, the
    // remaining slots are cleared at once.
    while ((gSlots[i].inside.load() != 0 || gSlots[i].saved.load() == 0) && monotonicMillis() < deadline)
      pause(100000);
    // With its id cleared, a signal that arrives late finds no slot and returns without waiting.
    gSlots[i].tid.store(0);
  }
  owner_ = false;
  // Frees the slots for the next suspender, only after every id is cleared.
  gBusy.store(0);
}

bool ThreadSuspender::state(int i, ThreadState* out) const {
  // `i` must be below count(); the result is false when this suspender got no slots, the thread
  // was not signalled, or it did not save in time.
  if (!owner_ || slot_[i] < 0 || gSlots[i].saved.load() == 0) return false;
  *out = gSlots[i].state;
  return true;
}

}  // namespace analytics::crash
