#include "analytics/crash/CrashReportingAnalyticsService.h"

#include "analytics/crash/TallyCrashReporter.h"
#include "platform/core/Log.h"

namespace analytics::crash {

CrashReportingAnalyticsService::CrashReportingAnalyticsService(std::string applicationIdentifier,
                                                               std::string applicationVersion,
                                                               std::string cachesDirectory)
    : identifier_(std::move(applicationIdentifier)), version_(std::move(applicationVersion)),
      caches_(std::move(cachesDirectory)) {}

CrashReportingAnalyticsService::~CrashReportingAnalyticsService() {
  // An enabled reporter stays for the life of the process, as the analytics
  // agent keeps it; nothing of it is read at crash time.
  static std::unique_ptr<TallyCrashReporter> kept;
  if (reporter_ && reporter_->isEnabled()) kept = std::move(reporter_);
}

void CrashReportingAnalyticsService::startSession(const std::string&) {
  if (started_ || !crashReporting_) return;
  started_ = true;
  // Symbols from the images' symbol tables and class metadata, signal handlers.
  reporter_ = std::make_unique<TallyCrashReporter>(identifier_, version_, TallyCrashReporterConfig(0, 3), caches_);
  if (reporter_->hasPendingCrashReport()) {
    if (auto data = reporter_->loadPendingCrashReportData()) {
      previous_ = std::move(*data);
      plat::logf("CrashReporter: the previous run crashed; its report (%d bytes) waits in %@",
                 static_cast<int>(previous_.size()), reporter_->crashReportPath());
    }
  }
  if (auto enabled = reporter_->enableCrashReporter(); !enabled)
    plat::logf("CrashReporter: could not enable the crash reporter: %@", enabled.error().localizedDescription());
}

}  // namespace analytics::crash
