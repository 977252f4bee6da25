#pragma once
// A crash log decoded into read-only values. Decoding checks the header and
// version, unpacks the message with protobuf-c and requires every section
// the format calls required; any failure gives an error of code 2 (invalid
// crash report) and no partial report.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/crash/TallyCrashReportInfo.h"
#include "platform/core/Result.h"

namespace analytics::crash {

class TallyCrashReport {
 public:
  static plat::Result<std::unique_ptr<TallyCrashReport>> withData(const std::string& data);

  const TallyCrashReportSystemInfo& systemInfo() const { return systemInfo_; }
  bool hasMachineInfo() const { return machineInfo_.has_value(); }
  const std::optional<TallyCrashReportMachineInfo>& machineInfo() const { return machineInfo_; }
  const TallyCrashReportApplicationInfo& applicationInfo() const { return applicationInfo_; }
  bool hasProcessInfo() const { return processInfo_.has_value(); }
  const std::optional<TallyCrashReportProcessInfo>& processInfo() const { return processInfo_; }
  const TallyCrashReportSignalInfo& signalInfo() const { return signalInfo_; }
  const std::optional<TallyCrashReportMachExceptionInfo>& machExceptionInfo() const { return machException_; }
  const std::vector<TallyCrashReportThreadInfo>& threads() const { return threads_; }
  const std::vector<TallyCrashReportBinaryImageInfo>& images() const { return images_; }
  bool hasExceptionInfo() const { return exceptionInfo_.has_value(); }
  const std::optional<TallyCrashReportExceptionInfo>& exceptionInfo() const { return exceptionInfo_; }
  const std::optional<std::array<std::uint8_t, 16>>& uuid() const { return uuid_; }

  // The first image, in log order, whose range holds `address`.
  const TallyCrashReportBinaryImageInfo* imageForAddress(std::uint64_t address) const;

 private:
  struct Decoder;

  TallyCrashReportSystemInfo systemInfo_;
  std::optional<TallyCrashReportMachineInfo> machineInfo_;
  TallyCrashReportApplicationInfo applicationInfo_;
  std::optional<TallyCrashReportProcessInfo> processInfo_;
  TallyCrashReportSignalInfo signalInfo_;
  std::optional<TallyCrashReportMachExceptionInfo> machException_;
  std::vector<TallyCrashReportThreadInfo> threads_;
  std::vector<TallyCrashReportBinaryImageInfo> images_;
  std::optional<TallyCrashReportExceptionInfo> exceptionInfo_;
  std::optional<std::array<std::uint8_t, 16>> uuid_;
};

}  // namespace analytics::crash
