#pragma once
// Turns a decoded crash report into bytes of some presentation.

#include <string>

#include "platform/core/Result.h"

namespace analytics::crash {

class TallyCrashReport;

class CrashReportFormatter {
 public:
  virtual ~CrashReportFormatter() = default;
  virtual plat::Result<std::string> formatReport(const TallyCrashReport& report) = 0;
};

}  // namespace analytics::crash
