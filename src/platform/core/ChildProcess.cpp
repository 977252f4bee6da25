#include "platform/core/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Descriptor.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadStartHooks.h"

extern char** environ;

// The reaper is one thread for the whole process, asleep in poll() on a
// process descriptor per child and a wake-up pipe. It only notices an end;
// the reaping itself is a task on the main loop, so the callbacks run where
// the rest of the program lives: the loop that was the main loop when the
// child was handed over, whose callback it is. A loop that has ended by
// then (a test's) leaves the reaping to this thread, and the callback goes
// with the loop. Where the system gives no process descriptor (too many
// files open, say) the child is looked at every kFallbackSeconds instead.
// The process descriptor is asked of the kernel directly: the C library's
// wrapper is missing from older ones.

namespace plat {

namespace {

constexpr double kFallbackSeconds = 0.2;

// A descriptor that polls readable once the child has ended; none when the
// system gives none.
Descriptor processHandle(pid_t pid) { return Descriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))); }

// Looks without reaping. A child someone else reaped counts as ended, so
// its descriptor does not keep the reaper awake.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
  return info.si_pid != 0;
}

class Reaper {
 public:
  static Reaper& shared() {
    static Reaper* reaper = new Reaper;  // its thread may outlive any static
    return *reaper;
  }

  void add(pid_t pid, ChildProcess::Exited exited) {
    Descriptor handle = processHandle(pid);
    std::weak_ptr<RunLoop> loop = RunLoop::sharedMain();
    std::lock_guard<std::mutex> lock(mutex_);
    children_.push_back({pid, std::move(handle), std::move(loop), std::move(exited)});
    if (!thread_.joinable()) {
      auto made = Descriptor::pipe();
      if (!made) {
        // No wake-up pipe: the thread looks again at every fallback tick.
        logf("ChildProcess: %s", made.error().localizedDescription().c_str());
      } else {
        wakeRead_ = std::move(made->readEnd);
        wakeWrite_ = std::move(made->writeEnd);
      }
      thread_ = ThreadStartHooks::start([this] { watch(); });
      return;
    }
    const char one = 1;
    (void)retryOnInterrupt([&] { return ::write(wakeWrite_.get(), &one, 1); });
  }

 private:
  struct Child {
    pid_t pid;
    Descriptor handle;
    std::weak_ptr<RunLoop> loop;  // the main loop it was handed to
    ChildProcess::Exited exited;
  };

  // Main loop. The child has ended, so this does not block.
  static void reap(pid_t pid, const ChildProcess::Exited& exited) {
    int status = 0;
    if (retryOnInterrupt([&] { return ::waitpid(pid, &status, WNOHANG); }) <= 0) return;
    if (exited) exited(ChildProcess::statusOf(status));
  }

  void watch() {
    pthread_setname_np(pthread_self(), "vx-children");
    std::vector<pollfd> fds;
    for (;;) {
      bool anyUnwatched = !wakeRead_;
      fds.clear();
      fds.push_back({wakeRead_.get(), POLLIN, 0});
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& c : children_) {
          fds.push_back({c.handle.get(), POLLIN, 0});
          anyUnwatched = anyUnwatched || !c.handle;
        }
      }
      (void)pollUntil(fds, anyUnwatched ? deadlineAfter(kFallbackSeconds) : kNoDeadline);
      if (fds[0].revents & POLLIN) {
        char drained[64];
        (void)::read(wakeRead_.get(), drained, sizeof drained);
      }
      std::vector<Child> ended;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < children_.size();) {
          if (hasEnded(children_[i].pid)) {
            ended.push_back(std::move(children_[i]));
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
          } else {
            ++i;
          }
        }
      }
      for (auto& child : ended) {
        if (auto loop = child.loop.lock())
          loop->post([pid = child.pid, exited = std::move(child.exited)] { reap(pid, exited); });
        else
          reap(child.pid, nullptr);
      }
    }
  }

  std::mutex mutex_;
  std::vector<Child> children_;
  Descriptor wakeRead_, wakeWrite_;
  std::thread thread_;
};

// The environment kept at the start, with the list of pointers posix_spawn
// takes, made once.
struct KeptEnvironment {
  std::vector<std::string> entries;
  std::vector<char*> pointers;
};

// Never destroyed: a queue's thread may still start a program while the
// process ends and its statics go.
struct KeptEnvironmentSlot {
  std::mutex mutex;
  std::shared_ptr<const KeptEnvironment> kept;
};
KeptEnvironmentSlot& keptEnvironmentSlot() {
  static auto* slot = new KeptEnvironmentSlot;
  return *slot;
}

std::shared_ptr<const KeptEnvironment> keptEnvironment() {
  auto& slot = keptEnvironmentSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  return slot.kept;
}

std::vector<char*> argumentVector(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

Error startError(const std::string& program, int code) {
  return Error::withDescription("ChildProcess", code,
                                "ChildProcess: " + program + " could not be started (" + std::strerror(code) + ")");
}

}  // namespace

Result<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv) { return start(argv, Streams{}); }

Result<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv, const Streams& streams) {
  if (argv.empty()) return startError("(no program)", EINVAL);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Every signal number goes back to its default action. sigfillset and
  // sigaddset leave out the C library's two internal real-time signals (32
  // and 33), which posix_spawn would then start ignored; setting the set's
  // bits directly resets them too.
  sigset_t none, every;
  sigemptyset(&none);
  std::memset(&every, 0xff, sizeof every);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &every);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams.output >= 0) posix_spawn_file_actions_adddup2(&actions, streams.output, STDOUT_FILENO);
  if (streams.errorsDropped) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Then every descriptor above 2 goes: one a library opened without
  // close-on-exec (std::fstream does) on another thread must not reach the
  // program.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  auto args = argumentVector(argv);
  const auto kept = keptEnvironment();
  pid_t pid = -1;
  const int rc =
      posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), kept ? kept->pointers.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) return startError(argv[0], rc);
  return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0) reapOnMainLoop();
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) reapOnMainLoop();
}

void ChildProcess::kill(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

int ChildProcess::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  const pid_t done = retryOnInterrupt([&] { return ::waitpid(pid_, &status, 0); });
  pid_ = -1;
  return done > 0 ? statusOf(status) : -1;
}

std::optional<int> ChildProcess::waitUntil(Deadline deadline) {
  if (pid_ <= 0) return -1;
  const Descriptor handle = processHandle(pid_);
  while (!hasEnded(pid_)) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    if (handle) {
      (void)readyBy(handle.get(), deadline);
    } else {
      (void)pollUntil({}, std::min(deadline, deadlineAfter(kFallbackSeconds)));
    }
  }
  return wait();
}

void ChildProcess::reapOnMainLoop(Exited exited) {
  if (pid_ <= 0) return;
  Reaper::shared().add(std::exchange(pid_, -1), std::move(exited));
}

int ChildProcess::statusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

void ChildProcess::keepStartingEnvironment() {
  auto kept = std::make_shared<KeptEnvironment>();
  for (char** entry = environ; entry && *entry; ++entry) kept->entries.emplace_back(*entry);
  for (auto& entry : kept->entries) kept->pointers.push_back(entry.data());
  kept->pointers.push_back(nullptr);
  auto& slot = keptEnvironmentSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.kept = std::move(kept);
}

void ChildProcess::forgetStartingEnvironment() {
  auto& slot = keptEnvironmentSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.kept.reset();
}

}  // namespace plat
