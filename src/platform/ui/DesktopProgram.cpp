/*
 * Runs external programs found on PATH with the current environment. start spawns and hands
 * waiting to a detached thread that reports the exit status; output runs a program with standard
 * output on a pipe and standard error on /dev/null, reads until end of file or a deadline, kills
 * it on timeout, and returns text only for a normal exit with status 0.
 */
#include "platform/ui/DesktopProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/core/Log.h"
#include "platform/core/ThreadStartHooks.h"

extern char** environ;

namespace plat {

namespace {

// The pointers point into argv's strings and stay valid only while argv lives; the trailing null
// ends the list as exec requires.
std::vector<char*> argumentVector(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// A program killed by a signal reports -1.
int exitStatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

bool DesktopProgram::start(const std::vector<std::string>& argv, std::function<void(int status)> exited) {
  if (argv.empty()) return false;
  auto args = argumentVector(argv);
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno.
  if (int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ); rc != 0) {
    logf("DesktopProgram: %s could not be started (error %d)", argv[0].c_str(), rc);
    return false;
  }
  // The thread reaps the child so it leaves no zombie; exited runs on that thread, not the main
  // one.
  ThreadStartHooks::start([pid, exited = std::move(exited)] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (exited) exited(exitStatusOf(status));
  }).detach();
  return true;
}

std::optional<std::string> DesktopProgram::output(const std::vector<std::string>& argv, double timeoutSeconds) {
  if (argv.empty()) return std::nullopt;
  int fds[2];
  // O_CLOEXEC keeps the pipe's own ends out of the child; the dup2 copy on standard output does
  // not carry the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  auto args = argumentVector(argv);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  bool timedOut = false;
  for (;;) {
    // Rounded down to milliseconds, so less than 1 ms left counts as a timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // The cap is checked before appending: at 65000 bytes a 4096-byte read still goes in (69096),
    // later ones are dropped, and reading goes on so the child never blocks on a full pipe.
    if (out.size() < 65536) out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  // Killed so that the waitpid below returns; a timeout yields nullopt even if output arrived.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut || exitStatusOf(status) != 0) return std::nullopt;
  return out;
}

}  // namespace plat
