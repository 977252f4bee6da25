// A program that enables the crash reporter and then dies in the way its
// first argument names, or looks at the reports a crash left:
//   crash_helper <mode> <data root>
// Modes that crash: null-write, abort, divide, illegal, bus, breakpoint,
// stack-overflow, exception. "pending" prints whether a report waits and
// purges it; "enable-twice" exits 0 when a second reporter is refused.
// The crashing functions are kept out of line and out of the sanitizers'
// reach, so that each dies of the processor's own fault.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analytics/crash/TallyCrashReporter.h"
#include "platform/core/Exception.h"
#include "platform/store/Paths.h"

#define VX_CRASHER __attribute__((noinline, no_sanitize("address", "undefined")))

namespace {

volatile int* volatile gNull = nullptr;
volatile int gZero = 0;
volatile int gOne = 1;
volatile int gSink = 0;

VX_CRASHER void crashNullWrite() { *gNull = 1; }
VX_CRASHER void crashAbort() { std::abort(); }
VX_CRASHER void crashDivide() { gSink = gOne / gZero; }
VX_CRASHER void crashIllegal() { __builtin_trap(); }
VX_CRASHER void crashBreakpoint() {
#if defined(__x86_64__)
  asm volatile("int3");
#else
  asm volatile("brk #0");
#endif
}
VX_CRASHER void crashBus(const std::string& root) {
  // A mapping past the end of an empty file.
  const std::string path = root + "/empty";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  auto* p = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  p[0] = 1;
}
volatile int gForever = 1;
VX_CRASHER int crashStackOverflow(int depth) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(depth);
  if (!gForever) return pad[0];
  return crashStackOverflow(depth + 1) + pad[0];
}
VX_CRASHER void crashException() { throw plat::Exception("HelperException", "thrown by the helper"); }

analytics::crash::TallyCrashReporter makeReporter(const std::string& root) {
  return analytics::crash::TallyCrashReporter("com.vexlo/helper", "1.0",
                                             analytics::crash::TallyCrashReporterConfig(0, 3), root + "/Caches");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  const std::string mode = argv[1];
  const std::string root = argv[2];
  auto reporter = makeReporter(root);
  if (mode == "pending") {
    if (!reporter.hasPendingCrashReport()) return 3;
    auto data = reporter.loadPendingCrashReportData();
    if (!data || data->size() < 8) return 4;
    if (!reporter.purgePendingCrashReport()) return 5;
    return 0;
  }
  if (mode == "enable-twice") {
    if (!reporter.enableCrashReporter()) return 6;
    auto second = makeReporter(root);
    auto r = second.enableCrashReporter();
    return !r && r.error().code() == 3 && reporter.isEnabled() && !second.isEnabled() ? 0 : 7;
  }
  if (auto r = reporter.enableCrashReporter(); !r) {
    std::fprintf(stderr, "enable failed: %s\n", r.error().localizedDescription().c_str());
    return 2;
  }
  if (mode == "null-write") crashNullWrite();
  else if (mode == "abort") crashAbort();
  else if (mode == "divide") crashDivide();
  else if (mode == "illegal") crashIllegal();
  else if (mode == "bus") crashBus(root);
  else if (mode == "breakpoint") crashBreakpoint();
  else if (mode == "stack-overflow") gSink = crashStackOverflow(0);
  else if (mode == "exception") crashException();
  return 1;  // still alive: the crash did not happen
}
