/*
 * Tests the crash reporter's smaller parts one at a time. They cover reading a kernel release
 * string into version numbers and looking up process information for this process and an absent
 * one. They also cover turning a Mach exception type and codes into a signal, and the reporter's
 * folder layout and folder permissions. The signal-handler tests run in death-test children,
 * because installing a handler changes the whole process; each child checks whether the handler
 * passes an unhandled signal on to the previous action or ends the process with it.
 */
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "analytics/crash/MachExceptionMapping.h"
#include "analytics/crash/TallyCrashHostInfo.h"
#include "analytics/crash/TallyCrashProcessInfo.h"
#include "analytics/crash/TallyCrashReporter.h"
#include "analytics/crash/TallyCrashSignalHandler.h"
#include "platform/core/Log.h"
#include "support/HangGuard.h"
#include "support/TestEnvironment.h"

namespace crash = analytics::crash;

namespace {

TEST(TallyCrashHostInfo, ReleaseStrings) {
  // Each case gives the version expected and whether a format warning is logged: "6.1.0-18-amd64"
  // keeps 6.1.0 with no warning, "12.5" still yields 12.5.0 but logs, and "x" yields 0.0.0 and
  // logs.
  struct Case {
    const char* release;
    std::uint32_t major, minor, revision;
    bool logged;
  } cases[] = {{"13.0.0", 13, 0, 0, false}, {"6.1.0-18-amd64", 6, 1, 0, false}, {"12.5", 12, 5, 0, true},
               {"x", 0, 0, 0, true}};
  for (const Case& c : cases) {
    // Created inside the loop so that `contains` sees only the messages of the current release
    // string.
    plat::LogCapture log;
    const auto v = crash::TallyCrashHostInfo::fromRelease(c.release).kernelVersion();
    EXPECT_EQ(v.major, c.major) << c.release;
    EXPECT_EQ(v.minor, c.minor) << c.release;
    EXPECT_EQ(v.revision, c.revision) << c.release;
    EXPECT_EQ(log.contains("Unexpected kern.osrelease string format: "), c.logged) << c.release;
  }
}

TEST(TallyCrashProcessInfo, OwnProcessAndAMissingOne) {
  auto own = crash::TallyCrashProcessInfo::currentProcessInfo();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->processID(), getpid());
  EXPECT_EQ(own->parentProcessID(), getppid());
  EXPECT_FALSE(own->processName().empty());
  // The start time must be a real clock value in seconds, well above zero, not an unset field.
  EXPECT_GT(own->startTime().seconds, 1600000000);
  // A process id taken as not running gives a null result rather than an empty record.
  EXPECT_EQ(crash::TallyCrashProcessInfo::withProcessID(0x3fffffff), nullptr);
}

TEST(MachExceptionMapping, Table) {
  struct Case {
    std::uint64_t type, code0;
    int signo, code;
  } cases[] = {{1, 1, SIGSEGV, SEGV_MAPERR}, {1, 2, SIGBUS, BUS_ADRERR}, {2, 0, SIGILL, 0},
               {3, 0, SIGFPE, 0},           {5, 0x10000, SIGSYS, 0},    {5, 0x10001, SIGPIPE, 0},
               {5, 0x10002, SIGABRT, 0},    {5, 0x10003, SIGKILL, 0},   {5, 7, SIGABRT, 0},
               {6, 0, SIGTRAP, TRAP_BRKPT}};
  for (const Case& c : cases) {
    // The second code is always 0xdead and must come back unchanged as the fault address for every
    // row.
    const std::uint64_t codes[2] = {c.code0, 0xdead};
    crash::MachExceptionSignal s;
    ASSERT_TRUE(crash::machExceptionToSignal(c.type, codes, 2, &s)) << c.type;
    EXPECT_EQ(s.signo, c.signo) << c.type << "/" << c.code0;
    EXPECT_EQ(s.code, c.code) << c.type << "/" << c.code0;
    EXPECT_EQ(s.address, 0xdeadu);
  }
  const std::uint64_t codes[2] = {1, 0};
  crash::MachExceptionSignal s;
  // With a count of 1, type 1 with first code 1 is refused, although with two codes it maps to
  // SIGSEGV.
  EXPECT_FALSE(crash::machExceptionToSignal(1, codes, 1, &s));
  // Types 7 and 0 are outside the table and are refused.
  EXPECT_FALSE(crash::machExceptionToSignal(7, codes, 2, &s));
  EXPECT_FALSE(crash::machExceptionToSignal(0, codes, 2, &s));
}

TEST(TallyCrashReporter, FoldersPathsAndStrategy) {
  crash::TallyCrashReporter r("a/b", "", crash::TallyCrashReporterConfig::defaultConfiguration(), "/caches");
  // The slash in the identifier "a/b" becomes an underscore in the folder name; an empty version
  // is accepted.
  EXPECT_EQ(r.crashReportDirectory(), "/caches/CrashReporter/a_b");
  EXPECT_EQ(r.crashReportPath(), "/caches/CrashReporter/a_b/live_report.vxcrash");
  EXPECT_EQ(r.queuedCrashReportDirectory(), "/caches/CrashReporter/a_b/queued_reports");
  EXPECT_EQ(crash::TallyCrashReporter::mapToAsyncSymbolicationStrategy(0), 0u);
  EXPECT_EQ(crash::TallyCrashReporter::mapToAsyncSymbolicationStrategy(7), 3u);
}

// Crash reports tell of the program's memory: their folders are the user's
// alone, as everything under the data root.
TEST(TallyCrashReporter, ReportFoldersAreTheUsersAlone) {
  vxtest::TempDir caches;
  crash::TallyCrashReporter r("a/b", "", crash::TallyCrashReporterConfig::defaultConfiguration(), caches.path());
  ASSERT_TRUE(r.populateCrashReportDirectory().ok());
  for (const std::string& folder :
       {caches.file("CrashReporter"), r.crashReportDirectory(), r.queuedCrashReportDirectory()}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    // Only the permission bits are compared, and they must be exactly 0700 for the top folder, the
    // report folder and the queued folder alike.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

// Signal handlers are process state: these run in a child process each.
using TallyCrashSignalHandlerDeathTest = ::testing::Test;

// A crash callback that reports "not handled" and never calls `Next`.
bool crashFirst(int, siginfo_t*, void*, void*, const crash::TallyCrashSignalHandler::Next*) { return false; }

// With SIG_IGN as the earlier action, both registrations succeed, and the raised signal returns to
// the child, which exits 0.
TEST_F(TallyCrashSignalHandlerDeathTest, AnIgnoredPreviousActionIsHandledByThePassThrough) {
  EXPECT_EXIT(
      {
        signal(SIGUSR2, SIG_IGN);
        auto& h = crash::TallyCrashSignalHandler::sharedHandler();
        if (!h.registerHandlerWithSignal(SIGUSR2)) _exit(2);
        if (!h.registerHandlerWithSignal(SIGUSR2)) _exit(3);  // once only
        raise(SIGUSR2);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// With SIG_DFL as the earlier action, the child must die of SIGUSR2 itself; the guard stops it
// after five seconds if the signal keeps coming back.
TEST_F(TallyCrashSignalHandlerDeathTest, ADefaultPreviousActionEndsTheProcessWithTheSignal) {
  EXPECT_EXIT(
      {
        // The fault this catches is a handler that keeps receiving the
        // signal it cannot handle, so the child would never end.
        vxtest::HangGuard guard(5, "the unhandled signal came back to the handler instead of ending the process");
        signal(SIGUSR2, SIG_DFL);
        auto& h = crash::TallyCrashSignalHandler::sharedHandler();
        if (!h.registerHandlerWithSignal(SIGUSR2)) _exit(2);
        raise(SIGUSR2);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGUSR2), "");
}

TEST_F(TallyCrashSignalHandlerDeathTest, ACallbackAtTheHeadThatDoesNotHandleKeepsThePreviousActionOut) {
  EXPECT_EXIT(
      {
        vxtest::HangGuard guard(5, "the unhandled signal came back to the handler instead of ending the process");
        signal(SIGUSR2, SIG_IGN);
        auto& h = crash::TallyCrashSignalHandler::sharedHandler();
        if (!h.registerHandlerForSignal(SIGUSR2, crashFirst, nullptr)) _exit(2);
        // The crash callback answers "not handled" without passing on: the
        // ignoring action is never asked and the default action ends it.
        raise(SIGUSR2);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGUSR2), "");
}

}  // namespace
