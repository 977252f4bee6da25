#pragma once
// One loaded ELF image: where it lies, its name, its build id (the image
// UUID of a crash log), its processor, and its symbol table. The record is
// made before any crash (it opens and maps the image's file to reach the
// full symbol table, which is not loaded); at crash time it is only read,
// and every read of the image or the mapped file goes through the safe
// reader, so a damaged or truncated file gives an error code, never a fault.

#include <cstddef>
#include <cstdint>
#include <string>

namespace analytics::crash {

class ElfImage {
 public:
  static constexpr std::size_t kMaxBuildId = 32;
  static constexpr std::size_t kSymbolNameMax = 256;

  // Reads the image loaded at `slide` (the loader's load bias) with the given
  // program headers. Returns kCrashOk or an error code; on failure nothing is
  // kept. Not for the crash path.
  int init(const std::string& name, std::uintptr_t slide, const void* programHeaders, int count);
  ~ElfImage();

  // Where the ELF header lies (the start of the first loaded segment).
  std::uintptr_t headerAddress() const { return header_; }
  std::uintptr_t slide() const { return slide_; }
  // The extent of the executable code from the header address.
  std::uint64_t textSize() const { return textSize_; }
  const char* name() const { return name_; }
  const unsigned char* buildId() const { return buildId_; }
  std::size_t buildIdLength() const { return buildIdLength_; }
  // The processor as the crash log's Mach-style type and subtype.
  std::uint64_t cpuType() const { return cpuType_; }
  std::uint64_t cpuSubtype() const { return cpuSubtype_; }

  bool contains(std::uintptr_t address) const {
    return address >= header_ && address - header_ < textSize_;
  }

  // The function symbol that starts closest at or below `address`: calls
  // `found(start, name, context)` once and returns 0, or returns 8 when none.
  // Names are cut to 255 characters. Safe in a signal handler.
  int lookupSymbol(std::uintptr_t address, void (*found)(std::uintptr_t start, const char* name, void* context),
                   void* context) const;
  // The address of the symbol with exactly this name, or 8.
  int findSymbol(const char* name, std::uintptr_t* address) const;

 private:
  void mapSymbols();

  std::uintptr_t header_ = 0;
  std::uintptr_t slide_ = 0;
  std::uint64_t textSize_ = 0;
  char* name_ = nullptr;
  unsigned char buildId_[kMaxBuildId] = {};
  std::size_t buildIdLength_ = 0;
  std::uint64_t cpuType_ = 0;
  std::uint64_t cpuSubtype_ = 0;
  // The mapped file and where its symbol and string tables lie in it.
  const unsigned char* file_ = nullptr;
  std::size_t fileSize_ = 0;
  std::uint64_t symOffset_ = 0, symCount_ = 0, strOffset_ = 0, strSize_ = 0;
};

}  // namespace analytics::crash
