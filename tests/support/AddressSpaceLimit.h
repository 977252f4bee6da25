#pragma once
// Memory tests: runs `work` in a forked child whose address space may grow
// by at most `extraBytes` over what it holds at the fork (RLIMIT_AS). True
// when the child's `work` returned true and it exited normally; an
// allocation over the budget fails in the child (the sanitizer's allocator
// ends it) and shows here as false, never as a crash of the test program.
// Call from a test with no other thread allocating.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace vxtest {

// The process's address space now, in bytes (VmSize of /proc/self/status).
inline size_t addressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmSize:") {
      size_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  return 0;
}

inline bool runWithinAddressSpace(size_t extraBytes, const std::function<bool()>& work) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const size_t limit = addressSpaceInUse() + extraBytes;
    const rlimit bound{limit, limit};
    if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(2);
    bool ok = false;
    try {
      ok = work();
    } catch (...) {
      ok = false;
    }
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vxtest
