/*
 * Plain value records that TallyCrashReport::withData fills and the text formatter reads. They
 * hold copies of the log's strings and numbers, with no link back to the decoded message.
 */
#pragma once
// The read-only values of a decoded crash log: one plain record per section
// of the format. Absent optional parts are empty optionals.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace analytics::crash {

struct TallyCrashReportProcessorInfo {
  std::int32_t typeEncoding = 0;  // 0 unknown, 1 Mach
  // The formatter names type and subtype only when typeEncoding is 1.
  std::uint64_t type = 0;
  std::uint64_t subtype = 0;
};

struct TallyCrashReportSystemInfo {
  // Kept as the raw integer from the log, so values that no enumerator has survive. The formatter
  // prints 0 and 2 as Mac OS X and 1 as iPhone OS.
  std::int32_t operatingSystem = 0;
  std::string operatingSystemVersion;
  std::optional<std::string> operatingSystemBuild;
  // Also raw. The formatter falls back to it for the code type when no image has a listed Mach CPU
  // type.
  std::int32_t architecture = 0;
  std::optional<std::int64_t> timestamp;  // seconds since 1970
};

struct TallyCrashReportMachineInfo {
  std::optional<std::string> modelName;
  std::optional<TallyCrashReportProcessorInfo> processorInfo;
  std::uint32_t processorCount = 0;
  std::uint32_t logicalProcessorCount = 0;
};

struct TallyCrashReportApplicationInfo {
  std::string applicationIdentifier;
  std::string applicationVersion;
};

struct TallyCrashReportProcessInfo {
  std::optional<std::string> processName;
  std::uint32_t processID = 0;
  std::optional<std::string> processPath;
  std::optional<std::int64_t> processStartTime;
  std::optional<std::string> parentProcessName;
  std::uint32_t parentProcessID = 0;
  bool native = false;
};

struct TallyCrashReportSignalInfo {
  std::string name;
  std::string code;
  std::uint64_t address = 0;
};

struct TallyCrashReportMachExceptionInfo {
  std::uint64_t type = 0;
  std::vector<std::uint64_t> codes;
};

struct TallyCrashReportSymbolInfo {
  std::string symbolName;
  std::uint64_t startAddress = 0;
  std::uint64_t endAddress = 0;  // 0 when the log has none
};

struct TallyCrashReportStackFrameInfo {
  std::uint64_t instructionPointer = 0;
  std::optional<TallyCrashReportSymbolInfo> symbolInfo;
};

struct TallyCrashReportRegisterInfo {
  std::string registerName;
  std::uint64_t registerValue = 0;
};

struct TallyCrashReportThreadInfo {
  std::int32_t threadNumber = 0;
  std::vector<TallyCrashReportStackFrameInfo> stackFrames;
  // The formatter's Crashed Thread line names the first thread with this set, while its register
  // dump uses the last.
  bool crashed = false;
  std::vector<TallyCrashReportRegisterInfo> registers;
};

struct TallyCrashReportBinaryImageInfo {
  std::optional<TallyCrashReportProcessorInfo> codeType;
  std::uint64_t imageBaseAddress = 0;
  std::uint64_t imageSize = 0;
  std::string imageName;
  // Set together with imageUUID when the log's UUID is present and nonempty.
  bool hasImageUUID = false;
  std::optional<std::string> imageUUID;  // lower-case hex, no separators
};

struct TallyCrashReportExceptionInfo {
  std::string exceptionName;
  std::string exceptionReason;
  // After decoding, either frames or an empty optional, never an empty vector.
  std::optional<std::vector<TallyCrashReportStackFrameInfo>> stackFrames;
};

}  // namespace analytics::crash
