/*
 * Maps a Mach exception to a host signal, code and fault address, with the address taken from
 * codes[1]. A bad access splits on codes[0] into SIGSEGV/SEGV_MAPERR or SIGBUS/BUS_ADRERR. A
 * software exception takes its signal from codes[0], and a breakpoint gives SIGTRAP/TRAP_BRKPT.
 */
#include "analytics/crash/MachExceptionMapping.h"

#include <signal.h>

namespace analytics::crash {

namespace {
constexpr std::uint64_t kBadAccess = 1, kBadInstruction = 2, kArithmetic = 3, kEmulation = 4, kSoftware = 5,
                        kBreakpoint = 6;
constexpr std::uint64_t kInvalidAddress = 1;
constexpr std::uint64_t kSoftSigsys = 0x10000, kSoftSigpipe = 0x10001, kSoftSigabrt = 0x10002,
                        kSoftSigkill = 0x10003;
}  // namespace

bool machExceptionToSignal(std::uint64_t type, const std::uint64_t* codes, int count, MachExceptionSignal* out) {
  // Returns before `out` is written.
  if (count < 2 || type < kBadAccess || type > kBreakpoint) return false;
  out->address = codes[1];
  // Types that set no code leave it 0.
  out->code = 0;
  switch (type) {
    case kBadAccess:
      if (codes[0] == kInvalidAddress) out->signo = SIGSEGV, out->code = SEGV_MAPERR;
      else out->signo = SIGBUS, out->code = BUS_ADRERR;
      return true;
    case kBadInstruction: out->signo = SIGILL; return true;
    case kArithmetic: out->signo = SIGFPE; return true;
    case kEmulation:
#ifdef SIGEMT
      out->signo = SIGEMT;
      return true;
#else
      return false;
#endif
    case kSoftware:
      // Software codes outside the table map to SIGABRT.
      switch (codes[0]) {
        case kSoftSigsys: out->signo = SIGSYS; break;
        case kSoftSigpipe: out->signo = SIGPIPE; break;
        case kSoftSigkill: out->signo = SIGKILL; break;
        case kSoftSigabrt:
        default: out->signo = SIGABRT; break;
      }
      return true;
    case kBreakpoint: out->signo = SIGTRAP, out->code = TRAP_BRKPT; return true;
  }
  return false;
}

}  // namespace analytics::crash
