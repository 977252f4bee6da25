#pragma once
// The in-process crash reporter. Enabled once per process, it writes a crash
// log ("live_report.vxcrash") when the process dies of a fatal signal or an
// uncaught exception; the next start finds it, reads it and purges it. It
// also takes "live" crash logs of the running process on demand.
//
// Folders: <caches>/CrashReporter/<application identifier with "/" as "_">/
// holds the live report and the "queued_reports" folder. A crash while an
// earlier report is still unsent goes into "queued_reports" instead of
// overwriting it; purging the pending report moves the oldest queued one in
// its place, so every report reaches a later start.

#include <signal.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "analytics/crash/TallyCrashReporterConfig.h"
#include "platform/core/Result.h"

namespace analytics::crash {

class TallyCrashReporter {
 public:
  // Runs after a crash log was written: (signal information, user context,
  // context). Async-signal-safe code only.
  struct CrashReporterCallbacks {
    std::uint16_t version = 0;
    void* context = nullptr;
    void (*handleSignal)(siginfo_t* info, void* userContext, void* context) = nullptr;
  };

  static constexpr const char* kDataFolder = "CrashReporter";

  // `cachesDirectory`: where the reporter's data folder lies.
  TallyCrashReporter(std::string applicationIdentifier, std::string applicationVersion,
                     TallyCrashReporterConfig config, std::string cachesDirectory);
  // The bundle's identifier and "CFBundleVersion", the shared caches folder.
  // Without an identifier the process name stands in; without either the
  // exception "CrashReporterException" is thrown.
  static std::unique_ptr<TallyCrashReporter> withBundle(TallyCrashReporterConfig config);

  // The symbolication bits the writer uses.
  static std::uint32_t mapToAsyncSymbolicationStrategy(std::uint32_t strategy);

  plat::Result<void> populateCrashReportDirectory() const;
  const std::string& crashReportDirectory() const { return directory_; }
  std::string queuedCrashReportDirectory() const { return directory_ + "/queued_reports"; }
  std::string crashReportPath() const { return directory_ + "/live_report.vxcrash"; }

  bool hasPendingCrashReport() const;
  plat::Result<std::string> loadPendingCrashReportData() const;
  plat::Result<void> purgePendingCrashReport() const;

  // Arms the handlers. Once per process: a second reporter fails with code 3.
  plat::Result<void> enableCrashReporter();
  bool isEnabled() const { return enabled_; }

  // A crash log of the running process with `thread` (a thread id) marked
  // crashed; for another thread the calling thread is left out.
  plat::Result<std::string> generateLiveReport(pid_t thread);
  plat::Result<std::string> generateLiveReport();

  // Before enabling only.
  void setCrashCallbacks(const CrashReporterCallbacks& callbacks);

  const std::string& applicationIdentifier() const { return identifier_; }
  const std::string& applicationVersion() const { return version_; }

 private:
  std::string identifier_;
  std::string version_;
  TallyCrashReporterConfig config_;
  std::string directory_;
  bool enabled_ = false;
};

}  // namespace analytics::crash
