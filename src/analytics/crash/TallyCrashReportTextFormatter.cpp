#include "analytics/crash/TallyCrashReportTextFormatter.h"

#include <time.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "analytics/crash/TallyCrashReport.h"
#include "platform/core/CalendarTime.h"
#include "platform/core/Log.h"
#include "platform/core/Uuid.h"

namespace analytics::crash {

namespace {

constexpr std::uint64_t kCpuX86 = 7, kCpuX86_64 = 0x1000007, kCpuArm = 12, kCpuArm64 = 0x100000C, kCpuPpc = 18;

// Formats like printf into a std::string. The first vsnprintf call measures, and a copy of the
// argument list feeds the second call, which writes. A negative length from a formatting error
// gives an empty string.
__attribute__((format(printf, 1, 2))) std::string printf(const char* fmt, ...) {
  va_list a, b;
  va_start(a, fmt);
  va_copy(b, a);
  const int n = std::vsnprintf(nullptr, 0, fmt, a);
  va_end(a);
  std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  std::vsnprintf(s.data(), s.size() + 1, fmt, b);
  va_end(b);
  return s;
}

// The text after the last slash, or the whole path when it has no slash.
std::string lastComponent(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string osName(std::int32_t os) {
  if (os == 0 || os == 2) return "Mac OS X";
  if (os == 1) return "iPhone OS";
  return printf("Unknown (%d)", os);
}

// The code type's name and whether addresses are 64-bit.
std::string codeType(const TallyCrashReport& report, bool* lp64) {
  // The first image with Mach encoding and a listed CPU type decides; for example, an image of
  // type kCpuArm64 gives "ARM-64" and 64-bit addresses.
  for (const auto& image : report.images()) {
    if (!image.codeType || image.codeType->typeEncoding != 1) continue;
    switch (image.codeType->type) {
      case kCpuX86: *lp64 = false; return "X86";
      case kCpuX86_64: *lp64 = true; return "X86-64";
      case kCpuArm: *lp64 = false; return "ARM";
      case kCpuArm64: *lp64 = true; return "ARM-64";
      case kCpuPpc: *lp64 = false; return "PPC";
      default: break;
    }
  }
  // With no such image, the system architecture decides. Unlisted values print as unknown and
  // assume 64-bit addresses.
  switch (report.systemInfo().architecture) {
    case 0: *lp64 = false; return "X86";
    case 1: *lp64 = true; return "X86-64";
    case 2:
    case 5: *lp64 = false; return "ARM";
    case 3: *lp64 = false; return "PPC";
    default: *lp64 = true; return printf("Unknown (%d)", report.systemInfo().architecture);
  }
}

std::string processorName(const std::optional<TallyCrashReportProcessorInfo>& p) {
  if (!p || p->typeEncoding != 1) return "???";
  switch (p->type) {
    case kCpuX86: return "i386";
    case kCpuX86_64: return "x86_64";
    case kCpuPpc: return "powerpc";
    case kCpuArm:
      // ARM subtypes 6, 9 and 11 print as armv6, armv7 and armv7s; any other prints arm-unknown.
      return p->subtype == 6 ? "armv6" : p->subtype == 9 ? "armv7" : p->subtype == 11 ? "armv7s" : "arm-unknown";
    case kCpuArm64: return p->subtype == 0 ? "arm64" : p->subtype == 13 ? "armv8" : "arm64-unknown";
  }
  return "???";
}

std::string dateText(std::int64_t seconds) {
  const tm parts = plat::utcCalendar(static_cast<double>(seconds));
  char buf[64];
  // The +0000 suffix is literal text in the format, matching the UTC calendar parts.
  strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return buf;
}

}  // namespace

plat::Result<std::string> TallyCrashReportTextFormatter::formatReport(const TallyCrashReport& report) {
  return stringValueForCrashReport(report, format_);
}

std::string TallyCrashReportTextFormatter::formatStackFrame(const TallyCrashReportStackFrameInfo& frame, long index,
                                                            const TallyCrashReport& report, bool lp64) {
  const TallyCrashReportBinaryImageInfo* image = report.imageForAddress(frame.instructionPointer);
  const std::string imageName = image ? lastComponent(image->imageName) : "???";
  std::string location;
  if (frame.symbolInfo) {
    std::string name = frame.symbolInfo->symbolName;
    const std::int32_t os = report.systemInfo().operatingSystem;
    // For OS values 0, 1 and 2, one leading underscore is dropped from names longer than one
    // character. For other systems the name is kept and a message is logged for every such frame.
    if (os == 0 || os == 1 || os == 2) {
      if (name.size() > 1 && name[0] == '_') name.erase(0, 1);
    } else {
      plat::logf("Symbol prefix rules are unknown for this OS!");
    }
    // The offset is the instruction pointer minus the symbol start; 0x1010 in a symbol starting at
    // 0x1000 prints "name + 16".
    location = printf("%s + %lld", name.c_str(),
                      static_cast<long long>(frame.instructionPointer - frame.symbolInfo->startAddress));
  } else {
    // Without a symbol, the location is the image base plus the offset into the image, or "0x0 +
    // 0" when no image holds the address.
    const std::uint64_t base = image ? image->imageBaseAddress : 0;
    location = printf("0x%llx + %lld", static_cast<unsigned long long>(base),
                      static_cast<long long>(image ? frame.instructionPointer - base : 0));
  }
  // Columns: the index padded to 4, the image name to 35, then the address zero-padded to 16 hex
  // digits for 64-bit or 8 otherwise.
  return printf("%-4ld%-35s 0x%0*llx %s\n", index, imageName.c_str(), lp64 ? 16 : 8,
                static_cast<unsigned long long>(frame.instructionPointer), location.c_str());
}

std::string TallyCrashReportTextFormatter::stringValueForCrashReport(const TallyCrashReport& report, TextFormat) {
  std::string t;
  // Overwritten by codeType, which sets it on every return path before it is read.
  bool lp64 = true;
  const std::string code = codeType(report, &lp64);
  const auto& machine = report.machineInfo();
  const auto& process = report.processInfo();
  const auto orUnknown = [](const std::optional<std::string>& s) { return s ? *s : std::string("???"); };

  t += printf("Incident Identifier: %s\n",
              report.uuid() ? plat::Uuid::stringFromBytes(report.uuid()->data()).c_str() : "???");
  t += "CrashReporter Key:   TODO\n";
  t += printf("Hardware Model:      %s\n", machine ? orUnknown(machine->modelName).c_str() : "???");
  if (process) {
    t += printf("Process:         %s [%u]\n", orUnknown(process->processName).c_str(), process->processID);
    t += printf("Path:            %s\n", orUnknown(process->processPath).c_str());
  } else {
    t += "Process:         ??? [???]\nPath:            ???\n";
  }
  t += printf("Identifier:      %s\n", report.applicationInfo().applicationIdentifier.c_str());
  t += printf("Version:         %s\n", report.applicationInfo().applicationVersion.c_str());
  t += printf("Code Type:       %s\n", code.c_str());
  if (process)
    t += printf("Parent Process:  %s [%u]\n", orUnknown(process->parentProcessName).c_str(), process->parentProcessID);
  else
    t += "Parent Process:  ??? [???]\n";
  t += "\n";
  const auto& sys = report.systemInfo();
  t += printf("Date/Time:       %s\n", sys.timestamp ? dateText(*sys.timestamp).c_str() : "???");
  t += printf("OS Version:      %s %s (%s)\n", osName(sys.operatingSystem).c_str(), sys.operatingSystemVersion.c_str(),
              orUnknown(sys.operatingSystemBuild).c_str());
  t += "Report Version:  104\n";
  t += "\n";
  t += printf("Exception Type:  %s\n", report.signalInfo().name.c_str());
  t += printf("Exception Codes: %s at 0x%llx\n", report.signalInfo().code.c_str(),
              static_cast<unsigned long long>(report.signalInfo().address));
  // Names only the first crashed thread; nothing is printed when no thread crashed.
  for (const auto& thread : report.threads())
    if (thread.crashed) {
      t += printf("Crashed Thread:  %ld\n", static_cast<long>(thread.threadNumber));
      break;
    }
  t += "\n";
  if (const auto& e = report.exceptionInfo()) {
    t += "Application Specific Information:\n";
    t += printf("*** Terminating app due to uncaught exception '%s', reason: '%s'\n", e->exceptionName.c_str(),
                e->exceptionReason.c_str());
    t += "\n";
    if (e->stackFrames && !e->stackFrames->empty()) {
      t += "Last Exception Backtrace:\n";
      long i = 0;
      for (const auto& f : *e->stackFrames) t += formatStackFrame(f, i++, report, lp64);
      t += "\n";
    }
  }
  // Ends pointing at the last crashed thread, whose registers are printed below.
  const TallyCrashReportThreadInfo* crashed = nullptr;
  for (const auto& thread : report.threads()) {
    t += thread.crashed ? printf("Thread %ld Crashed:\n", static_cast<long>(thread.threadNumber))
                        : printf("Thread %ld:\n", static_cast<long>(thread.threadNumber));
    long i = 0;
    for (const auto& f : thread.stackFrames) t += formatStackFrame(f, i++, report, lp64);
    t += "\n";
    if (thread.crashed) crashed = &thread;
  }
  if (crashed) {
    t += printf("Thread %ld crashed with %s Thread State:\n", static_cast<long>(crashed->threadNumber), code.c_str());
    // The mask clears the top byte of the CPU type, so both kCpuArm (12) and kCpuArm64 (0x100000C)
    // count as ARM here, and r12 is shown as ip.
    const bool arm = machine && machine->processorInfo && machine->processorInfo->typeEncoding == 1 &&
                     (machine->processorInfo->type & ~0xFF000000ULL) == kCpuArm;
    std::size_t n = 0;
    for (const auto& reg : crashed->registers) {
      const std::string name = arm && reg.registerName == "r12" ? "ip" : reg.registerName;
      t += lp64 ? printf("%6s: 0x%016llx ", name.c_str(), static_cast<unsigned long long>(reg.registerValue))
                : printf("%6s: 0x%08llx ", name.c_str(), static_cast<unsigned long long>(reg.registerValue));
      // Four registers per line. A partial last line gets its own newline below, so 6 registers
      // end as a line of 4 and a line of 2.
      if (++n % 4 == 0) t += "\n";
    }
    if (n % 4 != 0) t += "\n";
    t += "\n";
  }
  t += "Binary Images:\n";
  std::vector<const TallyCrashReportBinaryImageInfo*> images;
  for (const auto& image : report.images()) images.push_back(&image);
  // The stable sort by base address keeps log order for images with equal bases.
  std::stable_sort(images.begin(), images.end(),
                   [](auto* a, auto* b) { return a->imageBaseAddress < b->imageBaseAddress; });
  const std::string processPath = process && process->processPath ? *process->processPath : std::string();
  for (const auto* image : images) {
    // The end is inclusive: base 0x1000 with size 0x200 prints 0x11ff, and a zero size prints the
    // base twice.
    const std::uint64_t end = image->imageSize == 0 ? image->imageBaseAddress : image->imageBaseAddress + image->imageSize - 1;
    // A "+" marks the image whose full name equals the process path; with no path, no image is
    // marked.
    const char* main = !processPath.empty() && image->imageName == processPath ? "+" : " ";
    // The # flag adds the 0x prefix inside the 18- or 10-character width.
    t += printf(lp64 ? "%#18llx - %#18llx %s%s %s  <%s> %s\n" : "%#10llx - %#10llx %s%s %s  <%s> %s\n",
                static_cast<unsigned long long>(image->imageBaseAddress), static_cast<unsigned long long>(end), main,
                lastComponent(image->imageName).c_str(), processorName(image->codeType).c_str(),
                image->imageUUID ? image->imageUUID->c_str() : "???", image->imageName.c_str());
  }
  return t;
}

}  // namespace analytics::crash
