/*
 * Builds a crash log as one protobuf-encoded CrashReport after an eight-byte header. prepare
 * copies process, OS, CPU and app facts into heap strings ahead of time, setException adds an
 * optional exception record, and free releases both. At crash time, writeReport suspends the other
 * threads and holds the image list in reading mode. It then picks a detail level from the Limits
 * table and calls writeAll, which emits each section through writeThreads, writeImages and
 * writeFrame. writeAll runs once with a null file to measure the log and again into the file,
 * using the same Write state.
 */
#include "analytics/crash/CrashLogWriter.h"

#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "analytics/crash/AsyncFile.h"
#include "analytics/crash/AsyncString.h"
#include "analytics/crash/CrashLogError.h"
#include "analytics/crash/ElfImage.h"
#include "analytics/crash/FrameCursor.h"
#include "analytics/crash/ImageList.h"
#include "analytics/crash/ProtobufField.h"
#include "analytics/crash/TallyCrashProcessInfo.h"
#include "analytics/crash/ThreadState.h"
#include "analytics/crash/ThreadSuspender.h"
#include "platform/core/Assert.h"
#include "platform/core/Uuid.h"

namespace analytics::crash {

namespace {

// CrashReport's enumerations.
constexpr int kOsUnknown = 3;
#if defined(__x86_64__)
// Written into the OS section of the report; only x86-64 has a known value here.
constexpr int kArchitecture = 1;  // X86_64
#else
constexpr int kArchitecture = 6;  // ARCHITECTURE_UNKNOWN
#endif
constexpr int kTypeEncodingMach = 1;

// Heap copies that free() releases; a null input stays null.
char* copy(const char* s) { return s ? strdup(s) : nullptr; }

// Fills the CPU type and subtype pair written into the report's hardware section; targets that are
// neither x86-64 nor arm64 get zeros.
void hostProcessor(std::uint64_t* type, std::uint64_t* subtype) {
#if defined(__x86_64__)
  *type = 0x1000007, *subtype = 3;
#elif defined(__aarch64__)
  *type = 0x100000C, *subtype = 0;
#else
  *type = 0, *subtype = 0;
#endif
}

struct NameEntry {
  int signo;
  const char* name;
};
// Lookup takes the first matching entry, so signal 6 always reads "SIGABRT", never "SIGIOT".
const NameEntry kSignalNames[] = {
    {1, "SIGHUP"},   {2, "SIGINT"},   {3, "SIGQUIT"},   {4, "SIGILL"},    {5, "SIGTRAP"},   {6, "SIGABRT"},
    {6, "SIGIOT"},   {7, "SIGBUS"},   {8, "SIGFPE"},    {9, "SIGKILL"},   {10, "SIGUSR1"},  {11, "SIGSEGV"},
    {12, "SIGUSR2"}, {13, "SIGPIPE"}, {14, "SIGALRM"},  {15, "SIGTERM"},  {16, "SIGSTKFLT"}, {17, "SIGCHLD"},
    {18, "SIGCONT"}, {19, "SIGSTOP"}, {20, "SIGTSTP"},  {21, "SIGTTIN"},  {22, "SIGTTOU"},  {23, "SIGURG"},
    {24, "SIGXCPU"}, {25, "SIGXFSZ"}, {26, "SIGVTALRM"}, {27, "SIGPROF"}, {28, "SIGWINCH"}, {29, "SIGIO"},
    {30, "SIGPWR"},  {31, "SIGSYS"},
};

struct CodeEntry {
  int signo, code;
  const char* name;
};
// Entries with signo -1 are codes that any signal may carry; signalCodeName tries them only after
// a signal-specific match fails.
const CodeEntry kSignalCodes[] = {
    {4, 1, "ILL_ILLOPC"},  {4, 2, "ILL_ILLOPN"},  {4, 3, "ILL_ILLADR"},  {4, 4, "ILL_ILLTRP"},
    {4, 5, "ILL_PRVOPC"},  {4, 6, "ILL_PRVREG"},  {4, 7, "ILL_COPROC"},  {4, 8, "ILL_BADSTK"},
    {8, 1, "FPE_INTDIV"},  {8, 2, "FPE_INTOVF"},  {8, 3, "FPE_FLTDIV"},  {8, 4, "FPE_FLTOVF"},
    {8, 5, "FPE_FLTUND"},  {8, 6, "FPE_FLTRES"},  {8, 7, "FPE_FLTINV"},  {8, 8, "FPE_FLTSUB"},
    {11, 1, "SEGV_MAPERR"}, {11, 2, "SEGV_ACCERR"}, {7, 1, "BUS_ADRALN"}, {7, 2, "BUS_ADRERR"},
    {7, 3, "BUS_OBJERR"},  {5, 1, "TRAP_BRKPT"},  {5, 2, "TRAP_TRACE"},  {6, 0, "#0"},
    {-1, 0, "SI_USER"},    {-1, -6, "SI_TKILL"},  {-1, -1, "SI_QUEUE"},  {-1, 128, "SI_KERNEL"},
};

}  // namespace

// How much of the process a log holds; the writer steps down this table
// until the log fits the file's limit.
struct CrashLogWriter::Limits {
  // Counts of stack frames written for threads other than the crashed one; 0 leaves their stacks
  // out.
  int otherFrames;
  int crashedFrames;
  // Whether frames of non-crashed threads get symbol lookups.
  bool otherSymbols;
  // When set, only images that contain a crashed-thread or exception frame are listed.
  bool usedImagesOnly;
  int exceptionFrames;
};

namespace {
// Number of rows in writeReport's level table; the last row is used when nothing else fits.
constexpr int kLevels = 6;
}

// State for one writeReport call, shared by every write function of both passes.
struct CrashLogWriter::Write {
  pid_t crashed;
  pid_t self;
  ImageList* images;
  const CrashSignalInfo* signal;
  const ThreadState* callerState;
  ThreadSuspender* threads;
  std::int64_t timestamp;
  Limits limits;
  // Set only when the crashed thread's registers were obtained; imageUsed walks no crashed stack
  // without them.
  bool crashedStateKnown;
  ThreadState crashedState;
};

// `scratch` must hold at least 22 bytes: '#' plus up to 21 from asyncFormatDecimal. An unknown
// signal 40 returns "#40".
const char* CrashLogWriter::signalName(int signo, char* scratch) {
  for (const NameEntry& e : kSignalNames)
    if (e.signo == signo) return e.name;
  scratch[0] = '#';
  asyncFormatDecimal(signo, scratch + 1);
  return scratch;
}

const char* CrashLogWriter::signalCodeName(int signo, int code, char* scratch) {
  for (const CodeEntry& e : kSignalCodes)
    if (e.signo == signo && e.code == code) return e.name;
  // Codes any signal may carry (sent by a process or by the kernel).
  for (const CodeEntry& e : kSignalCodes)
    if (e.signo == -1 && e.code == code) return e.name;
  scratch[0] = '#';
  asyncFormatDecimal(code, scratch + 1);
  return scratch;
}

// Frees any earlier record first, so prepare may be called again. When the process information
// cannot be read, it returns 5 after the uuid and app strings are set but before the OS, CPU and
// process fields are filled.
int CrashLogWriter::prepare(const char* appIdentifier, const char* appVersion, std::uint32_t strategy,
                            bool userRequested) {
  free();
  strategy_ = strategy;
  userRequested_ = userRequested;
  const plat::Uuid uuid = plat::Uuid::random();
  std::memcpy(uuid_, uuid.bytes().data(), 16);
  appIdentifier_ = copy(appIdentifier);
  appVersion_ = copy(appVersion);
  auto process = TallyCrashProcessInfo::currentProcessInfo();
  if (!process) return kCrashInvalidArgument;
  utsname u{};
  if (uname(&u) == 0) {
    osVersion_ = copy(u.release);
    osBuild_ = copy(u.version);
    model_ = copy(u.machine);
  }
  hostProcessor(&cpuType_, &cpuSubtype_);
  const long cpus = sysconf(_SC_NPROCESSORS_CONF);
  // Both counts take the configured processor count; a failed or non-positive sysconf result gives
  // 0.
  cpuCount_ = logicalCpuCount_ = cpus > 0 ? static_cast<std::uint32_t>(cpus) : 0;
  processName_ = copy(process->processName().c_str());
  processID_ = process->processID();
  char path[PATH_MAX];
  // readlink does not terminate the path, so one byte is left for the terminator added below.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    path[n] = 0;
    processPath_ = copy(path);
  }
  startTime_ = process->startTime().seconds;
  parentProcessID_ = process->parentProcessID();
  if (auto parent = TallyCrashProcessInfo::withProcessID(parentProcessID_))
    parentProcessName_ = copy(parent->processName().c_str());
  return kCrashOk;
}

// A null name or reason is stored as an empty string. If the address copy cannot be allocated, the
// exception is kept with no frames (count 0).
void CrashLogWriter::setException(const char* name, const char* reason, const void* const* addresses, int count) {
  VX_ASSERT(!exception_.has, "writer->uncaught_exception.has_exception == false");
  exception_.has = true;
  exception_.name = copy(name ? name : "");
  exception_.reason = copy(reason ? reason : "");
  if (addresses && count > 0) {
    exception_.addresses = static_cast<std::uint64_t*>(std::malloc(sizeof(std::uint64_t) * count));
    if (exception_.addresses) {
      for (int i = 0; i < count; ++i)
        exception_.addresses[i] = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(addresses[i]));
      exception_.count = count;
    }
  }
}

// Resets the exception so setException's once-only assertion passes again after free.
void CrashLogWriter::free() {
  for (char** s : {&osVersion_, &osBuild_, &model_, &appIdentifier_, &appVersion_, &processName_, &processPath_,
                   &parentProcessName_, &exception_.name, &exception_.reason}) {
    std::free(*s);
    *s = nullptr;
  }
  std::free(exception_.addresses);
  exception_.addresses = nullptr;
  exception_.count = 0;
  exception_.has = false;
}

namespace {

// Carries the output file and the written length through the lookup callback's context pointer,
// since the callback lambda captures nothing.
struct SymbolOut {
  AsyncFile* file;
  std::size_t length;
};

}  // namespace

// Each frame message holds the pc as field 3. When symbols are wanted, the symbol-table strategy
// bit is set and an image covers the pc, it also gets field 6 with the symbol name and start
// address. The lookup callback sets the length, so a pc with no symbol adds nothing.
std::size_t CrashLogWriter::writeFrame(Write& w, AsyncFile* f, std::uint32_t field, std::uint64_t pc,
                                       bool symbols) const {
  return encodeMessage(f, field, [&](AsyncFile* g) {
    std::size_t n = encodeInteger(g, 3, FieldType::UInt64, static_cast<std::int64_t>(pc));
    if (!symbols || (strategy_ & kStrategySymbolTable) == 0) return n;
    const ElfImage* image = w.images->imageForAddress(pc);
    if (!image) return n;
    SymbolOut out{g, 0};
    image->lookupSymbol(
        pc,
        [](std::uintptr_t start, const char* name, void* ctx) {
          auto* o = static_cast<SymbolOut*>(ctx);
          o->length = encodeMessage(o->file, 6, [&](AsyncFile* h) {
            return encodeString(h, 1, name) + encodeInteger(h, 2, FieldType::UInt64, static_cast<std::int64_t>(start));
          });
        },
        &out);
    return n + out.length;
  });
}

// Stops at `maxFrames`, at the end of the walk, or at the first frame whose pc cannot be read; a
// `maxFrames` of 0 writes no frames.
std::size_t CrashLogWriter::writeFrames(Write& w, AsyncFile* f, const ThreadState& state, int maxFrames,
                                        bool symbols, std::uint32_t field) const {
  std::size_t n = 0;
  FrameCursor cursor(state, w.images);
  for (int i = 0; i < maxFrames && cursor.next() == kFrameOk; ++i) {
    std::uint64_t pc = 0;
    if (cursor.getRegister(ThreadState::kPc, &pc) != kFrameOk) break;
    n += writeFrame(w, f, field, pc, symbols);
  }
  return n;
}

// Thread numbers count only threads actually written, so leaving out the calling thread keeps them
// consecutive. Every register is written for the crashed thread when its state is known, with 0
// for any missing one. A thread whose state cannot be read is still listed, without frames.
std::size_t CrashLogWriter::writeThreads(Write& w, AsyncFile* f) const {
  std::size_t total = 0;
  std::uint32_t number = 0;
  for (int i = 0; i < w.threads->count(); ++i) {
    const pid_t tid = w.threads->thread(i);
    ThreadState state;
    bool known;
    if (tid == w.self) {
      if (!w.callerState) continue;  // the calling thread is left out
      state = *w.callerState;
      known = true;
    } else {
      known = w.threads->state(i, &state);
    }
    const bool crashed = tid == w.crashed;
    const std::uint32_t thisNumber = number++;
    total += encodeMessage(f, 3, [&](AsyncFile* g) {
      std::size_t n = encodeInteger(g, 1, FieldType::UInt32, thisNumber);
      n += encodeInteger(g, 3, FieldType::Bool, crashed);
      if (crashed && known) {
        for (int r = 0; r < ThreadState::registerCount(); ++r) {
          const std::uint64_t value = state.has(r) ? state.get(r) : 0;
          n += encodeMessage(g, 4, [&](AsyncFile* h) {
            return encodeString(h, 1, ThreadState::registerName(r)) +
                   encodeInteger(h, 2, FieldType::UInt64, static_cast<std::int64_t>(value));
          });
        }
      }
      if (known)
        n += writeFrames(w, g, state, crashed ? w.limits.crashedFrames : w.limits.otherFrames,
                         crashed || w.limits.otherSymbols, 2);
      return n;
    });
  }
  return total;
}

// An image counts as used when it contains a pc among the crashed thread's first crashedFrames
// frames, or one of the first exceptionFrames exception addresses. The crashed stack is walked
// again for each image.
bool CrashLogWriter::imageUsed(Write& w, const void* image) const {
  const auto* img = static_cast<const ElfImage*>(image);
  if (w.crashedStateKnown) {
    FrameCursor cursor(w.crashedState, w.images);
    for (int i = 0; i < w.limits.crashedFrames && cursor.next() == kFrameOk; ++i) {
      std::uint64_t pc = 0;
      if (cursor.getRegister(ThreadState::kPc, &pc) == kFrameOk && img->contains(pc)) return true;
    }
  }
  for (int i = 0; exception_.has && i < exception_.count && i < w.limits.exceptionFrames; ++i)
    if (img->contains(exception_.addresses[i])) return true;
  return false;
}

// Reads the image list without a lock; writeReport has already marked it as being read, so nodes
// removed meanwhile are parked rather than freed.
std::size_t CrashLogWriter::writeImages(Write& w, AsyncFile* f) const {
  std::size_t total = 0;
  for (ImageList::Node* node = w.images->next(nullptr); node; node = w.images->next(node)) {
    const ElfImage* image = node->value;
    if (w.limits.usedImagesOnly && !imageUsed(w, image)) continue;
    total += encodeMessage(f, 4, [&](AsyncFile* g) {
      std::size_t n = encodeInteger(g, 2, FieldType::UInt64, static_cast<std::int64_t>(image->textSize()));
      n += encodeInteger(g, 1, FieldType::UInt64, static_cast<std::int64_t>(image->headerAddress()));
      n += encodeString(g, 3, image->name());
      if (image->buildIdLength() > 0) n += encodeBytes(g, 4, image->buildId(), image->buildIdLength());
      n += encodeMessage(g, 5, [&](AsyncFile* h) {
        return encodeInteger(h, 1, FieldType::Enum, kTypeEncodingMach) +
               encodeInteger(h, 2, FieldType::UInt64, static_cast<std::int64_t>(image->cpuType())) +
               encodeInteger(h, 3, FieldType::UInt64, static_cast<std::int64_t>(image->cpuSubtype()));
      });
      return n;
    });
  }
  return total;
}

// Writes the sections in a fixed order: report info, system, machine, app, process, threads,
// images, optional exception, then signal. Called with a null file only to size the log, so both
// passes must depend on nothing but `w` and the record.
std::size_t CrashLogWriter::writeAll(Write& w, AsyncFile* f) const {
  std::size_t n = 0;
  n += encodeMessage(f, 9, [&](AsyncFile* g) {
    return encodeInteger(g, 1, FieldType::Bool, userRequested_) + encodeBytes(g, 2, uuid_, 16);
  });
  n += encodeMessage(f, 1, [&](AsyncFile* g) {
    std::size_t m = encodeInteger(g, 1, FieldType::Enum, kOsUnknown);
    m += encodeString(g, 2, osVersion_);
    if (osBuild_) m += encodeString(g, 5, osBuild_);
    m += encodeInteger(g, 3, FieldType::Enum, kArchitecture);
    m += encodeInteger(g, 4, FieldType::Int64, w.timestamp);
    return m;
  });
  n += encodeMessage(f, 8, [&](AsyncFile* g) {
    std::size_t m = model_ ? encodeString(g, 1, model_) : 0;
    m += encodeMessage(g, 2, [&](AsyncFile* h) {
      return encodeInteger(h, 1, FieldType::Enum, kTypeEncodingMach) +
             encodeInteger(h, 2, FieldType::UInt64, static_cast<std::int64_t>(cpuType_)) +
             encodeInteger(h, 3, FieldType::UInt64, static_cast<std::int64_t>(cpuSubtype_));
    });
    m += encodeInteger(g, 3, FieldType::UInt32, cpuCount_);
    m += encodeInteger(g, 4, FieldType::UInt32, logicalCpuCount_);
    return m;
  });
  n += encodeMessage(f, 2, [&](AsyncFile* g) {
    return encodeString(g, 1, appIdentifier_) + encodeString(g, 2, appVersion_);
  });
  n += encodeMessage(f, 7, [&](AsyncFile* g) {
    std::size_t m = processName_ ? encodeString(g, 1, processName_) : 0;
    m += encodeInteger(g, 2, FieldType::UInt32, processID_);
    if (processPath_) m += encodeString(g, 3, processPath_);
    if (parentProcessName_) m += encodeString(g, 4, parentProcessName_);
    m += encodeInteger(g, 5, FieldType::UInt32, parentProcessID_);
    m += encodeInteger(g, 6, FieldType::Bool, native_);
    m += encodeInteger(g, 7, FieldType::UInt64, startTime_);
    return m;
  });
  n += writeThreads(w, f);
  n += writeImages(w, f);
  if (exception_.has) {
    n += encodeMessage(f, 5, [&](AsyncFile* g) {
      std::size_t m = encodeString(g, 1, exception_.name) + encodeString(g, 2, exception_.reason);
      for (int i = 0; i < exception_.count && i < w.limits.exceptionFrames; ++i)
        m += writeFrame(w, g, 3, exception_.addresses[i], true);
      return m;
    });
  }
  n += encodeMessage(f, 6, [&](AsyncFile* g) {
    // Each scratch buffer is larger than the 22 bytes signalName and signalCodeName may need.
    char nameScratch[24], codeScratch[24];
    std::size_t m = encodeString(g, 1, signalName(w.signal->signo, nameScratch));
    m += encodeString(g, 2, signalCodeName(w.signal->signo, w.signal->code, codeScratch));
    m += encodeInteger(g, 3, FieldType::UInt64, static_cast<std::int64_t>(w.signal->address));
    if (w.signal->hasMachException) {
      m += encodeMessage(g, 4, [&](AsyncFile* h) {
        std::size_t k = encodeInteger(h, 1, FieldType::UInt64, static_cast<std::int64_t>(w.signal->machType));
        // Caps the codes at kMaxMachCodes even if machCodeCount claims more.
        for (int i = 0; i < w.signal->machCodeCount && i < CrashSignalInfo::kMaxMachCodes; ++i)
          k += encodeInteger(h, 2, FieldType::UInt64, static_cast<std::int64_t>(w.signal->machCodes[i]));
        return k;
      });
    }
    return m;
  });
  return n;
}

// Row order runs from most to least detail: full frames and symbols first, then fewer frames for
// other threads, then used images only. The last row keeps 32 crashed frames and 16 exception
// frames.
int CrashLogWriter::writeReport(pid_t crashed, ImageList& images, AsyncFile& file, const CrashSignalInfo& signal,
                                const ThreadState* callerState) {
  static const Limits kTable[kLevels] = {
      {kMaxFrames, kMaxFrames, true, false, kMaxFrames}, {64, kMaxFrames, true, false, kMaxFrames},
      {16, kMaxFrames, false, false, 128},               {0, 128, false, false, 64},
      {0, 128, false, true, 64},                         {0, 32, false, true, 16},
  };
  // Static: the crash path runs on a small alternate stack.
  static ThreadSuspender threads;
  // Suspends threads and marks the image list as being read before anything is inspected; both are
  // undone at the end in reverse order.
  threads.suspendAll();
  images.setReading(true);

  Write w{};
  w.crashed = crashed;
  w.self = ThreadSuspender::currentThread();
  w.images = &images;
  w.signal = &signal;
  w.callerState = callerState;
  w.threads = &threads;
  timespec now{};
  // A failed clock read gives timestamp 0 instead of aborting the log.
  w.timestamp = clock_gettime(CLOCK_REALTIME, &now) == 0 ? now.tv_sec : 0;
  // The calling thread's own registers come from `callerState`. Any other crashed thread's state
  // comes from the suspender, which may fail and leave crashedStateKnown false.
  if (crashed == w.self && callerState) {
    w.crashedState = *callerState;
    w.crashedStateKnown = true;
  } else {
    for (int i = 0; i < threads.count(); ++i)
      if (threads.thread(i) == crashed && crashed != w.self) w.crashedStateKnown = threads.state(i, &w.crashedState);
  }

  static const char kMagic[8] = {'v', 'x', 'c', 'r', 'a', 's', 'h', 1};
  // The lightest level whose log fits the file; the last one regardless.
  const std::uint64_t room = file.limit() == 0 ? 0 : file.limit() - sizeof kMagic;
  // With no limit (room 0), the loop is skipped and level 0 is used. Otherwise levels 0 to 4 are
  // measured and the first that fits wins; if none fits, the loop ends at 5 and that level is
  // written without measuring. For example, a 10000-byte limit leaves room 9992: a level 0 size of
  // 15000 is too big, a level 1 size of 9000 fits, so level 1 is used.
  int level = 0;
  for (; level < kLevels - 1 && room != 0; ++level) {
    w.limits = kTable[level];
    if (writeAll(w, nullptr) <= room) break;
  }
  w.limits = kTable[level];
  bool ok = file.write(kMagic, sizeof kMagic);
  // The byte count is ignored here; any failed or refused write during the pass sets the file's
  // sticky refused flag, which the next line checks.
  writeAll(w, &file);
  ok = ok && !file.refused();

  images.setReading(false);
  threads.resumeAll();
  // Any refusal, including the header write, reports an output file error (2).
  return ok ? kCrashOk : kCrashOutputFile;
}

}  // namespace analytics::crash
