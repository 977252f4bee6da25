#pragma once
// The conventional plain-text crash log: header, signal, uncaught exception,
// every thread's backtrace, the crashed thread's registers and the images.

#include <cstdint>
#include <string>

#include "analytics/crash/CrashReportFormatter.h"
#include "analytics/crash/TallyCrashReportInfo.h"

namespace analytics::crash {

class TallyCrashReportTextFormatter final : public CrashReportFormatter {
 public:
  enum class TextFormat : std::int32_t { iOS = 0 };

  // The text is UTF-8; `stringEncoding` is kept for callers that ask.
  TallyCrashReportTextFormatter(TextFormat format, std::uint32_t stringEncoding)
      : format_(format), stringEncoding_(stringEncoding) {}

  plat::Result<std::string> formatReport(const TallyCrashReport& report) override;

  static std::string stringValueForCrashReport(const TallyCrashReport& report, TextFormat format);
  static std::string formatStackFrame(const TallyCrashReportStackFrameInfo& frame, long index,
                                      const TallyCrashReport& report, bool lp64);

  TextFormat textFormat() const { return format_; }
  std::uint32_t stringEncoding() const { return stringEncoding_; }

 private:
  TextFormat format_;
  std::uint32_t stringEncoding_;
};

}  // namespace analytics::crash
