// Crashes of a real process: the helper program (started clean, never a
// fork of this one) enables the reporter and dies; the test checks how it
// died and what the log it left says. Also the
// live reports of the test process itself.

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analytics/crash/CrashReport.pb-c.h"
#include "analytics/crash/TallyCrashReport.h"
#include "analytics/crash/TallyCrashReportTextFormatter.h"
#include "analytics/crash/TallyCrashReporter.h"
#include "analytics/crash/ThreadState.h"
#include "analytics/crash/ThreadSuspender.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"

namespace crash = analytics::crash;

namespace {

// The helper's reporter uses `<root>/Caches`, and the slash in "com.vexlo/helper" becomes an
// underscore in the folder name.
const std::string kReportDir = "/Caches/CrashReporter/com.vexlo_helper";

// Runs the helper; returns how it ended.
vxtest::TestChild::End runHelper(const std::string& mode, const std::string& root) {
  // Starts the helper at the `VX_CRASH_HELPER` path as a new program; the text labels the wait in
  // failure messages.
  return vxtest::TestChild::startProgram({VX_CRASH_HELPER, mode, root}).wait("the crash helper's " + mode);
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Entries beginning with '.' (".", ".." and hidden files) are skipped; a folder that cannot be
// opened gives an empty list.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  return files;
}

std::size_t countFiles(const std::string& dir) { return filesIn(dir).size(); }

// "0600", say; "missing" when there is no such file.
std::string permissionsOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "missing";
  char text[8];
  // The mask keeps the setuid, setgid and sticky bits, so "0600" means those are clear too.
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return text;
}

struct CrashCase {
  const char* mode;
  int signo;
  const char* signalName;
};

class CrashProcessTest : public ::testing::TestWithParam<CrashCase> {
 protected:
  vxtest::TempDir root;
};

TEST_P(CrashProcessTest, DiesOfTheSameSignalAndLeavesADecodableLog) {
  const CrashCase c = GetParam();
  const auto end = runHelper(c.mode, root.path());
  // A nonzero `signal` means the helper was killed rather than exiting; it must die of the same
  // signal it raised.
  ASSERT_NE(end.signal, 0) << c.mode << ": the helper " << end;
  EXPECT_EQ(end.signal, c.signo) << c.mode;

  const std::string data = readAll(root.path() + kReportDir + "/live_report.vxcrash");
  ASSERT_GT(data.size(), 8u) << c.mode;
  // The log must fit in 65536 bytes.
  EXPECT_LE(data.size(), 65536u);
  // protobuf-c alone reads it...
  ASSERT_EQ(data.compare(0, 8, std::string("vxcrash\x01", 8)), 0);
  // Unpacking with protobuf-c directly checks the bytes without the project's decoder; the message
  // is freed right after the one check.
  Vxcrash__CrashReport* raw =
      vxcrash__crash_report__unpack(nullptr, data.size() - 8, reinterpret_cast<const uint8_t*>(data.data()) + 8);
  ASSERT_NE(raw, nullptr) << c.mode;
  EXPECT_FALSE(raw->report_info->user_requested);
  protobuf_c_message_free_unpacked(&raw->base, nullptr);
  // ...and so does the decoder.
  auto report = crash::TallyCrashReport::withData(data);
  ASSERT_TRUE(report) << report.error().localizedDescription();
  EXPECT_EQ((*report)->signalInfo().name, c.signalName);
  EXPECT_EQ((*report)->applicationInfo().applicationIdentifier, "com.vexlo/helper");
  // Only the "exception" mode leaves exception information.
  EXPECT_EQ((*report)->hasExceptionInfo(), std::string(c.mode) == "exception");

  const crash::TallyCrashReportThreadInfo* crashed = nullptr;
  for (const auto& t : (*report)->threads())
    if (t.crashed) crashed = &t;
  ASSERT_NE(crashed, nullptr);
  // The crashed thread holds one value for each register the `ThreadState` knows.
  EXPECT_EQ(static_cast<int>(crashed->registers.size()), crash::ThreadState::registerCount());
  ASSERT_FALSE(crashed->stackFrames.empty());
  // Some frame of the crashed thread (or of the exception's stack) is named
  // from the helper's own symbols; which one depends on the compiler.
  const auto ownSymbol = [&](const std::vector<crash::TallyCrashReportStackFrameInfo>& frames) {
    for (const auto& f : frames) {
      const auto* image = (*report)->imageForAddress(f.instructionPointer);
      if (f.symbolInfo && image && image->imageName == VX_CRASH_HELPER) return true;
    }
    return false;
  };
  bool named = ownSymbol(crashed->stackFrames);
  // In the "exception" mode the throwing function may appear only on the exception's stack, so
  // that stack counts too.
  if (const auto& e = (*report)->exceptionInfo()) {
    EXPECT_EQ(e->exceptionName, "HelperException");
    EXPECT_EQ(e->exceptionReason, "thrown by the helper");
    ASSERT_TRUE(e->stackFrames.has_value());
    named = named || ownSymbol(*e->stackFrames);
  }
  // On failure, prints the whole report as text for diagnosis.
  EXPECT_TRUE(named) << c.mode << "\n"
                      << crash::TallyCrashReportTextFormatter::stringValueForCrashReport(
                             **report, crash::TallyCrashReportTextFormatter::TextFormat::iOS);
}

// Both the thrown exception and `abort` end in SIGABRT, and both the null write and the stack
// overflow end in SIGSEGV.
INSTANTIATE_TEST_SUITE_P(EachWay, CrashProcessTest,
                         ::testing::Values(CrashCase{"null-write", SIGSEGV, "SIGSEGV"},
                                           CrashCase{"abort", SIGABRT, "SIGABRT"},
                                           CrashCase{"divide", SIGFPE, "SIGFPE"},
                                           CrashCase{"illegal", SIGILL, "SIGILL"},
                                           CrashCase{"bus", SIGBUS, "SIGBUS"},
                                           CrashCase{"breakpoint", SIGTRAP, "SIGTRAP"},
                                           CrashCase{"stack-overflow", SIGSEGV, "SIGSEGV"},
                                           CrashCase{"exception", SIGABRT, "SIGABRT"}),
                         [](const auto& info) {
                           // gtest parameter names allow only letters, digits and underscores, so
                           // "null-write" becomes "null_write".
                           std::string n = info.param.mode;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

TEST(CrashReporterRestart, TheNextStartFindsTheReportAndASecondCrashKeepsTheFirst) {
  vxtest::TempDir root;
  const std::string dir = root.path() + kReportDir;
  // In the "pending" mode, exit code 3 means no report waits.
  EXPECT_EQ(runHelper("pending", root.path()).exitCode, 3);  // nothing yet
  ASSERT_NE(runHelper("abort", root.path()).signal, 0);
  const std::string first = readAll(dir + "/live_report.vxcrash");
  // A second crash before the first was sent goes beside it.
  ASSERT_NE(runHelper("null-write", root.path()).signal, 0);
  // The second crash leaves the first log in place and writes its own into `queued_reports`.
  EXPECT_EQ(readAll(dir + "/live_report.vxcrash"), first);
  EXPECT_EQ(countFiles(dir + "/queued_reports"), 1u);
  // A report tells of the program's memory: it is the user's alone.
  EXPECT_EQ(permissionsOf(dir + "/live_report.vxcrash"), "0600");
  for (const std::string& queued : filesIn(dir + "/queued_reports")) EXPECT_EQ(permissionsOf(queued), "0600") << queued;
  // Each start takes one report; purging brings the queued one forward.
  EXPECT_EQ(runHelper("pending", root.path()).exitCode, 0);
  auto second = crash::TallyCrashReport::withData(readAll(dir + "/live_report.vxcrash"));
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)->signalInfo().name, "SIGSEGV");
  EXPECT_EQ(countFiles(dir + "/queued_reports"), 0u);
  // The second "pending" consumes the SIGSEGV report, and the third finds none.
  EXPECT_EQ(runHelper("pending", root.path()).exitCode, 0);
  EXPECT_EQ(runHelper("pending", root.path()).exitCode, 3);
}

TEST(CrashReporterRestart, TheProgramsSessionStartArmsTheReporterAndFindsTheLastCrash) {
  vxtest::TempDir root;
  EXPECT_EQ(runHelper("session-start", root.path()).exitCode, 3);  // no crash yet
  EXPECT_EQ(runHelper("session-abort", root.path()).signal, SIGABRT);
  EXPECT_EQ(runHelper("session-start", root.path()).exitCode, 0);
}

TEST(CrashReporterRestart, ASecondReporterInTheProcessIsRefused) {
  vxtest::TempDir root;
  const auto end = runHelper("enable-twice", root.path());
  // The helper exits 0 only when the second reporter is refused with error code 3 while the first
  // stays enabled.
  EXPECT_TRUE(end.passed()) << "the helper " << end;
}

// Live reports of the test process itself.
class LiveReportTest : public vxtest::VexloTest {
 protected:
  // The version "2.0" is what the live-report test expects back.
  crash::TallyCrashReporter reporter{"com.vexlo.live", "2.0", crash::TallyCrashReporterConfig(0, 3),
                                     env.root() + "/Caches"};

  static const crash::TallyCrashReportThreadInfo* crashedThread(const crash::TallyCrashReport& r) {
    for (const auto& t : r.threads())
      if (t.crashed) return &t;
    return nullptr;
  }
  // Finds the stack pointer by its register name; 0 when it is absent, and `stackNear` rejects 0.
  static std::uint64_t stackPointer(const crash::TallyCrashReportThreadInfo& t) {
    for (const auto& reg : t.registers)
      if (reg.registerName == crash::ThreadState::registerName(crash::ThreadState::kSp)) return reg.registerValue;
    return 0;
  }
  // /proc/self/task holds one entry per thread of this process.
  static std::size_t threadCount() { return countFiles("/proc/self/task"); }
};

// The stack pointer of a thread lies just below the address of a local of
// the function that asked for the report.
bool stackNear(std::uint64_t sp, const void* local) {
  const auto l = reinterpret_cast<std::uint64_t>(local);
  // The pointer must be at or below the local and less than 1 MiB away: sp 0x7ff000 with the local
  // at 0x7ff100 differ by 0x100 and pass.
  return sp != 0 && sp <= l && l - sp < (1u << 20);
}

TEST_F(LiveReportTest, OfTheCallingThreadHoldsItMarkedCrashedWithATraceTrap) {
  // Its address marks where this function's frame lies on the calling thread's stack.
  volatile int here = 0;
  // With no thread given, the calling thread is reported as crashed, with SIGTRAP/TRAP_TRACE.
  auto data = reporter.generateLiveReport();
  ASSERT_TRUE(data) << data.error().localizedDescription();
  auto report = crash::TallyCrashReport::withData(*data);
  ASSERT_TRUE(report) << report.error().localizedDescription();
  EXPECT_EQ((*report)->signalInfo().name, "SIGTRAP");
  EXPECT_EQ((*report)->signalInfo().code, "TRAP_TRACE");
  EXPECT_EQ((*report)->applicationInfo().applicationVersion, "2.0");
  const auto* crashed = crashedThread(**report);
  ASSERT_NE(crashed, nullptr);
  EXPECT_TRUE(stackNear(stackPointer(*crashed), const_cast<int*>(&here)));
  EXPECT_FALSE(crashed->stackFrames.empty());
}

TEST_F(LiveReportTest, OfAnotherThreadLeavesTheCallingThreadOut) {
  std::mutex m;
  std::condition_variable cv;
  bool ready = false, done = false;
  const void* otherLocal = nullptr;
  pid_t otherTid = 0;
  // Publishes its local's address and thread id under the lock, then waits for `done`, so the
  // thread and its stack stay alive while the report is taken.
  std::thread other([&] {
    volatile int local = 0;
    std::unique_lock<std::mutex> lock(m);
    otherLocal = const_cast<int*>(&local);
    otherTid = crash::ThreadSuspender::currentThread();
    ready = true;
    cv.notify_all();
    cv.wait(lock, [&] { return done; });
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return ready; });
  }
  volatile int here = 0;
  // The counts start unequal so that the loop runs at least once.
  std::size_t before = 0, after = 1;
  plat::Result<std::string> data = std::string();
  // A thread may come or go meanwhile (a sanitizer's, a pool's): try again
  // until the count of threads held still around the report.
  for (int attempt = 0; attempt < 5 && before != after; ++attempt) {
    before = threadCount();
    data = reporter.generateLiveReport(otherTid);
    after = threadCount();
  }
  {
    // Lets the other thread finish only after the report has been taken.
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_all();
  other.join();
  ASSERT_EQ(before, after);
  ASSERT_TRUE(data) << data.error().localizedDescription();
  auto report = crash::TallyCrashReport::withData(*data);
  ASSERT_TRUE(report) << report.error().localizedDescription();
  // Every thread except the calling one is reported: 5 threads counted give 4 in the report.
  EXPECT_EQ((*report)->threads().size(), before - 1);
  const auto* crashed = crashedThread(**report);
  ASSERT_NE(crashed, nullptr);
  EXPECT_TRUE(stackNear(stackPointer(*crashed), otherLocal));
  // No thread's stack pointer lies near the caller's local, which confirms that the calling thread
  // was left out.
  for (const auto& t : (*report)->threads()) {
    for (const auto& reg : t.registers) {
      if (reg.registerName == crash::ThreadState::registerName(crash::ThreadState::kSp)) {
        EXPECT_FALSE(stackNear(reg.registerValue, const_cast<int*>(&here)));
      }
    }
  }
}

}  // namespace
