#pragma once
// The crash log writer: a record of everything about the process that could
// allocate or lock to find out, filled before any crash, and the function
// that writes a whole crash log from it at crash time. The file is "vxcrash",
// the version byte 1 and one CrashReport message (CrashReport.proto).
//
// Writing allocates nothing and takes no lock: it reads memory through the
// safe reader, walks stacks by frame pointers and writes through an
// AsyncFile. A log that would not fit the file's limit is written again
// with fewer frames, symbols and images until it fits, so it is never cut
// short.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <exception>

#include "analytics/crash/CrashSignalInfo.h"

namespace analytics::crash {

class AsyncFile;
class ImageList;
class ThreadState;
class ThreadSuspender;

class CrashLogWriter {
 public:
  static constexpr int kMaxFrames = 512;
  static constexpr std::uint32_t kStrategySymbolTable = 1;
  static constexpr std::uint32_t kStrategyClassMetadata = 2;

  CrashLogWriter() = default;
  ~CrashLogWriter() { free(); }
  CrashLogWriter(const CrashLogWriter&) = delete;
  CrashLogWriter& operator=(const CrashLogWriter&) = delete;

  // Fills the record. 5 when the process information cannot be read; the
  // record is then left without the facts it would have filled.
  int prepare(const char* appIdentifier, const char* appVersion, std::uint32_t symbolicationStrategy,
              bool userRequested);
  // Records an uncaught exception: name, reason and the return addresses of
  // the stack it was thrown from. Once per record.
  void setException(const char* name, const char* reason, const void* const* addresses, int count);
  // Writes a whole crash log. `crashed` is the thread marked crashed;
  // `callerState` the calling thread's registers, or null to leave the
  // calling thread out. The other threads are suspended meanwhile.
  int writeReport(pid_t crashed, ImageList& images, AsyncFile& file, const CrashSignalInfo& signal,
                  const ThreadState* callerState);
  int close() { return 0; }
  // Frees every string of the record.
  void free();

  bool hasException() const { return exception_.has; }
  const std::uint8_t* reportUuid() const { return uuid_; }

  // The names the log gives signals and codes ("#n" when unknown).
  static const char* signalName(int signo, char* scratch);
  static const char* signalCodeName(int signo, int code, char* scratch);

 private:
  struct Limits;
  struct Write;

  std::size_t writeAll(Write& w, AsyncFile* f) const;
  std::size_t writeThreads(Write& w, AsyncFile* f) const;
  std::size_t writeFrames(Write& w, AsyncFile* f, const ThreadState& state, int maxFrames, bool symbols,
                          std::uint32_t field) const;
  std::size_t writeFrame(Write& w, AsyncFile* f, std::uint32_t field, std::uint64_t pc, bool symbols) const;
  std::size_t writeImages(Write& w, AsyncFile* f) const;
  bool imageUsed(Write& w, const void* image) const;

  std::uint32_t strategy_ = 0;
  bool userRequested_ = false;
  std::uint8_t uuid_[16] = {};
  char* osVersion_ = nullptr;
  char* osBuild_ = nullptr;
  char* model_ = nullptr;
  std::uint64_t cpuType_ = 0, cpuSubtype_ = 0;
  std::uint32_t cpuCount_ = 0, logicalCpuCount_ = 0;
  char* appIdentifier_ = nullptr;
  char* appVersion_ = nullptr;
  char* processName_ = nullptr;
  pid_t processID_ = 0;
  char* processPath_ = nullptr;
  std::int64_t startTime_ = 0;
  pid_t parentProcessID_ = 0;
  char* parentProcessName_ = nullptr;
  bool native_ = true;
  struct {
    bool has = false;
    char* name = nullptr;
    char* reason = nullptr;
    std::uint64_t* addresses = nullptr;
    int count = 0;
  } exception_;
};

}  // namespace analytics::crash
