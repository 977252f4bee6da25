#pragma once
// What a started program inherits of signals, for the tests that check it
// starts clean. `InheritedSignals` blocks SIGTERM, SIGINT and SIGHUP in the
// calling thread (as the program's threads do) and ignores SIGUSR2 for its
// scope. `kSignalReport` is a command line whose program prints its own
// blocked and ignored sets; `reportedSignals` reads that print as the
// signal numbers blocked or ignored, every number up to 64 (the C
// library's own 32 and 33 among them).

#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vxtest {

class InheritedSignals {
 public:
  InheritedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR2, &ignore, &previousAction_);
  }
  ~InheritedSignals() {
    sigaction(SIGUSR2, &previousAction_, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  }
  InheritedSignals(const InheritedSignals&) = delete;
  InheritedSignals& operator=(const InheritedSignals&) = delete;

 private:
  sigset_t previousMask_;
  struct sigaction previousAction_ {};
};

inline const std::vector<std::string> kSignalReport = {"grep", "-E", "^Sig(Blk|Ign):", "/proc/self/status"};

// "blocked 1 2 15 ignored 12" and the like; "blocked ignored" when clean,
// "no report" when the text holds none.
inline std::string reportedSignals(const std::string& report) {
  std::istringstream in(report);
  std::string out, name, hex;
  int sets = 0;
  while (in >> name >> hex) {
    if (name != "SigBlk:" && name != "SigIgn:") continue;
    ++sets;
    out += out.empty() ? "" : " ";
    out += name == "SigBlk:" ? "blocked" : "ignored";
    const std::uint64_t bits = std::strtoull(hex.c_str(), nullptr, 16);
    for (int signal = 1; signal <= 64; ++signal)
      if ((bits >> (signal - 1)) & 1) out += " " + std::to_string(signal);
  }
  return sets == 2 ? out : "no report";
}

}  // namespace vxtest
