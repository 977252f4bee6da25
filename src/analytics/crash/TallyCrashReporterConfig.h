#pragma once
// The two settings that shape the crash path.

#include <cstdint>

namespace analytics::crash {

class TallyCrashReporterConfig {
 public:
  // 0: signal handlers only. 1 asked for a Mach exception server beside the
  // SIGABRT handler; Linux has none, so 1 installs the SIGABRT handler only.
  // Other values install no crash handler.
  static constexpr std::uint32_t kSignalHandlers = 0;
  static constexpr std::uint32_t kMachExceptions = 1;
  // Bit 0: symbols from the images' symbol tables. Bit 1 (class metadata)
  // finds nothing in ELF images.
  static constexpr std::uint32_t kSymbolTable = 1;
  static constexpr std::uint32_t kClassMetadata = 2;

  static TallyCrashReporterConfig defaultConfiguration() { return TallyCrashReporterConfig(0, 0); }
  TallyCrashReporterConfig(std::uint32_t signalHandlerType, std::uint32_t symbolicationStrategy)
      : signalHandlerType_(signalHandlerType), symbolicationStrategy_(symbolicationStrategy) {}

  std::uint32_t signalHandlerType() const { return signalHandlerType_; }
  std::uint32_t symbolicationStrategy() const { return symbolicationStrategy_; }

 private:
  std::uint32_t signalHandlerType_;
  std::uint32_t symbolicationStrategy_;
};

}  // namespace analytics::crash
