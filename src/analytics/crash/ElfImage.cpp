/*
 * Records one loaded ELF image from its program headers and, before any crash, maps the image's
 * file to reach a symbol table that lookupSymbol and findSymbol later search. init finds the
 * header address and the executable extent, checks the ELF magic, copies the name and reads the
 * build id note, then calls mapSymbols. Every read of image memory or of the mapping goes through
 * safeRead or safeReadValue, and failures come back as error codes.
 */
#include "analytics/crash/ElfImage.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "analytics/crash/AsyncString.h"
#include "analytics/crash/CrashLogError.h"
#include "analytics/crash/SafeMemory.h"

namespace analytics::crash {

namespace {

// The Mach-style processor numbers the crash log and its readers know.
void cpuOf(unsigned machine, std::uint64_t* type, std::uint64_t* subtype) {
  // Any other machine gets type and subtype 0.
  switch (machine) {
    case EM_X86_64: *type = 0x1000007; *subtype = 3; break;
    case EM_386: *type = 7; *subtype = 3; break;
    case EM_AARCH64: *type = 0x100000C; *subtype = 0; break;
    case EM_ARM: *type = 12; *subtype = 9; break;
    default: *type = 0; *subtype = 0; break;
  }
}

}  // namespace

// Example: a loadable segment at file offset 0 with vaddr 0 puts the header at `slide`; an
// executable segment at vaddr 0x1000 with memsz 0x500 ends at slide+0x1500, so textSize_ is
// 0x1500.
int ElfImage::init(const std::string& name, std::uintptr_t slide, const void* programHeaders, int count) {
  const auto* ph = static_cast<const ElfW(Phdr)*>(programHeaders);
  bool haveHeader = false;
  std::uintptr_t textEnd = 0;
  for (int i = 0; i < count; ++i) {
    if (ph[i].p_type != PT_LOAD) continue;
    // Only the first loadable segment that starts at file offset 0 sets the header.
    if (ph[i].p_offset == 0 && !haveHeader) {
      header_ = slide + ph[i].p_vaddr;
      haveHeader = true;
    }
    // textEnd keeps the highest end of any executable segment, so the text extent also covers
    // whatever lies between the header and that end.
    if (ph[i].p_flags & PF_X) {
      const std::uintptr_t end = slide + ph[i].p_vaddr + ph[i].p_memsz;
      if (end > textEnd) textEnd = end;
    }
  }
  // No offset-0 segment, or no executable code past the header, leaves nothing to describe.
  if (!haveHeader || textEnd <= header_) return kCrashInvalidArgument;
  ElfW(Ehdr) eh;
  if (safeReadValue(header_, 0, &eh) != kCrashOk) return kCrashInternal;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return kCrashInvalidArgument;
  slide_ = slide;
  textSize_ = textEnd - header_;
  cpuOf(eh.e_machine, &cpuType_, &cpuSubtype_);
  // Freed with std::free in the destructor, matching strdup.
  name_ = strdup(name.c_str());
  // The build id note, read from the loaded notes.
  for (int i = 0; i < count && buildIdLength_ == 0; ++i) {
    if (ph[i].p_type != PT_NOTE) continue;
    std::uintptr_t p = slide + ph[i].p_vaddr;
    const std::uintptr_t end = p + ph[i].p_memsz;
    // Each note is a header, then the owner name padded to 4 bytes, then the descriptor padded to
    // 4. Example: n_namesz 4 puts the descriptor 4 bytes after the name, and n_descsz 20 puts the
    // next note 20 bytes after the descriptor.
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      ElfW(Nhdr) nh;
      if (safeReadValue(p, 0, &nh) != kCrashOk) break;
      const std::uintptr_t nameAt = p + sizeof nh;
      const std::uintptr_t descAt = nameAt + ((nh.n_namesz + 3) & ~3u);
      // The owner must be exactly "GNU" with its terminator, and the id must fit buildId_; other
      // notes are stepped over.
      if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 && nh.n_descsz > 0 && nh.n_descsz <= kMaxBuildId) {
        char owner[4];
        if (safeRead(nameAt, 0, owner, 4) == kCrashOk && std::memcmp(owner, "GNU", 4) == 0 &&
            safeRead(descAt, 0, buildId_, nh.n_descsz) == kCrashOk) {
          // A nonzero length also ends the outer loop over the program headers.
          buildIdLength_ = nh.n_descsz;
          break;
        }
      }
      p = descAt + ((nh.n_descsz + 3) & ~3u);
    }
  }
  // A failed mapping does not fail init: the image stays listed, and symbol lookups report not
  // found.
  mapSymbols();
  return kCrashOk;
}

ElfImage::~ElfImage() {
  if (file_) munmap(const_cast<unsigned char*>(file_), fileSize_);
  std::free(name_);
}

void ElfImage::mapSymbols() {
  // Only names starting with '/' are opened.
  if (!name_ || name_[0] != '/') return;
  const int fd = open(name_, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  // A file no larger than an ELF header is not mapped.
  if (fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(sizeof(ElfW(Ehdr)))) {
    void* m = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (m != MAP_FAILED) {
      file_ = static_cast<const unsigned char*>(m);
      fileSize_ = static_cast<std::size_t>(st.st_size);
    }
  }
  // The mapping outlives the descriptor, so it is closed at once.
  close(fd);
  if (!file_) return;
  const auto base = reinterpret_cast<std::uintptr_t>(file_);
  ElfW(Ehdr) eh;
  // Section headers are indexed by sizeof(Shdr) below, so any other entry size ends the search.
  if (safeReadValue(base, 0, &eh) != kCrashOk || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_shentsize != sizeof(ElfW(Shdr)))
    return;
  // The full table when the file has one, else the dynamic one.
  for (unsigned wanted : {unsigned(SHT_SYMTAB), unsigned(SHT_DYNSYM)}) {
    // SHT_SYMTAB is searched across all sections first, and SHT_DYNSYM only when none qualifies.
    // The first section of the wanted type with the right entry size and a valid sh_link wins.
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
      ElfW(Shdr) sh;
      if (safeReadValue(base, static_cast<std::intptr_t>(eh.e_shoff + i * sizeof sh), &sh) != kCrashOk) return;
      if (sh.sh_type != wanted || sh.sh_entsize != sizeof(ElfW(Sym)) || sh.sh_link >= eh.e_shnum) continue;
      ElfW(Shdr) str;
      if (safeReadValue(base, static_cast<std::intptr_t>(eh.e_shoff + sh.sh_link * sizeof str), &str) != kCrashOk)
        return;
      // Both tables must lie inside the mapped file, or symCount_ stays 0 and no table is used.
      if (sh.sh_offset + sh.sh_size > fileSize_ || str.sh_offset + str.sh_size > fileSize_) return;
      symOffset_ = sh.sh_offset;
      symCount_ = sh.sh_size / sizeof(ElfW(Sym));
      strOffset_ = str.sh_offset;
      strSize_ = str.sh_size;
      return;
    }
  }
}

namespace {

// Copies the name at `offset` of the string table, cut to 255 characters.
bool readName(std::uintptr_t strings, std::uint64_t size, std::uint64_t offset, char* out) {
  // Stops at the terminator, the table's end or kSymbolNameMax-1 characters, whichever comes
  // first, and always terminates `out`.
  if (offset >= size) return false;
  std::size_t n = 0;
  while (n < ElfImage::kSymbolNameMax - 1 && offset + n < size) {
    char c;
    if (safeReadValue(strings, static_cast<std::intptr_t>(offset + n), &c) != kCrashOk) return false;
    if (c == 0) break;
    out[n++] = c;
  }
  out[n] = 0;
  return true;
}

}  // namespace

// A linear scan keeps the function symbol with the highest start at or below the address. Symbol
// sizes are not checked, so an address past a function's end still gets the nearest lower start.
// Example: functions at 0x1000 and 0x1200 and an address of slide+0x1250 give the one at 0x1200,
// reported as slide+0x1200.
int ElfImage::lookupSymbol(std::uintptr_t address,
                           void (*found)(std::uintptr_t start, const char* name, void* context),
                           void* context) const {
  if (!file_ || symCount_ == 0 || address < slide_) return kCrashNotFound;
  const std::uintptr_t relative = address - slide_;
  const auto symbols = reinterpret_cast<std::uintptr_t>(file_) + symOffset_;
  bool have = false;
  ElfW(Sym) best{};
  for (std::uint64_t i = 0; i < symCount_; ++i) {
    ElfW(Sym) sym;
    if (safeReadValue(symbols, static_cast<std::intptr_t>(i * sizeof sym), &sym) != kCrashOk) return kCrashInvalidArgument;
    // Symbols that are not functions, are undefined or have value 0 are not candidates.
    if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF || sym.st_value == 0) continue;
    if (sym.st_value > relative) continue;
    if (!have || sym.st_value > best.st_value) {
      best = sym;
      have = true;
    }
  }
  if (!have) return kCrashNotFound;
  char name[kSymbolNameMax];
  if (!readName(reinterpret_cast<std::uintptr_t>(file_) + strOffset_, strSize_, best.st_name, name))
    return kCrashInvalidArgument;
  found(best.st_value + slide_, name, context);
  return kCrashOk;
}

// Returns the first defined symbol of any type whose name, cut as readName cuts it, equals
// `wanted`.
int ElfImage::findSymbol(const char* wanted, std::uintptr_t* address) const {
  if (!file_) return kCrashNotFound;
  const auto symbols = reinterpret_cast<std::uintptr_t>(file_) + symOffset_;
  char name[kSymbolNameMax];
  for (std::uint64_t i = 0; i < symCount_; ++i) {
    ElfW(Sym) sym;
    if (safeReadValue(symbols, static_cast<std::intptr_t>(i * sizeof sym), &sym) != kCrashOk) return kCrashInvalidArgument;
    if (sym.st_shndx == SHN_UNDEF) continue;
    if (readName(reinterpret_cast<std::uintptr_t>(file_) + strOffset_, strSize_, sym.st_name, name) &&
        asyncStrcmp(name, wanted) == 0) {
      *address = sym.st_value + slide_;
      return kCrashOk;
    }
  }
  return kCrashNotFound;
}

}  // namespace analytics::crash
