// Decodes arbitrary bytes as a crash log and formats what decodes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "analytics/crash/TallyCrashReport.h"
#include "analytics/crash/TallyCrashReportTextFormatter.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static plat::LogCapture* quiet = new plat::LogCapture;  // the formatter logs per frame
  auto report = analytics::crash::TallyCrashReport::withData(std::string(reinterpret_cast<const char*>(data), size));
  if (report) {
    (void)analytics::crash::TallyCrashReportTextFormatter::stringValueForCrashReport(
        **report, analytics::crash::TallyCrashReportTextFormatter::TextFormat::iOS);
    quiet->clear();
  }
  return 0;
}
