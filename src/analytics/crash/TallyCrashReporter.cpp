/*
 * Runs the crash reporter inside the process. Enabling copies the report paths into fixed buffers,
 * prepares a shared CrashLogWriter, registers signalCrashCallback with the signal handler and
 * installs a terminate handler. A fatal signal reaches signalCrashCallback, which lets one thread
 * through, restores the default actions and writes the log. The log goes to the pending path, or
 * to a UUID-named queued path when a report is already pending. An uncaught exception records its
 * name, reason and stack in the writer and then aborts into that same path. Live reports use their
 * own writer and a temporary file, which is read back and then deleted.
 */
#include "analytics/crash/TallyCrashReporter.h"

#include <cxxabi.h>
#include <dirent.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "analytics/crash/AsyncFile.h"
#include "analytics/crash/CrashLogError.h"
#include "analytics/crash/CrashLogWriter.h"
#include "analytics/crash/CrashReporterError.h"
#include "analytics/crash/ImageList.h"
#include "analytics/crash/TallyCrashSignalHandler.h"
#include "analytics/crash/ThreadState.h"
#include "analytics/crash/ThreadSuspender.h"
#include "platform/core/Assert.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadStartHooks.h"
#include "platform/core/Uuid.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"

namespace analytics::crash {

namespace {

constexpr std::uint64_t kCrashLogLimit = 65536;
// The six signals treated as crashes: enableCrashReporter registers this same list, and the crash
// path resets them to their default actions.
constexpr int kCrashSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP};

// What the crash path reads; complete before any handler is installed.
std::mutex gEnableLock;
// Set under gEnableLock by the first enableCrashReporter call of the process and never cleared.
bool gEnabledOnce = false;
CrashLogWriter gWriter;
char gReportPath[PATH_MAX];
char gQueuedPath[PATH_MAX];
TallyCrashReporter::CrashReporterCallbacks gCallbacks;
// Thread id of the first thread to enter the crash path; zero until then and claimed by
// compare-and-swap, so only one thread writes a log.
std::atomic<pid_t> gCrashingThread{0};
ImageList* gImages = nullptr;  // the shared list, set before the handlers

// Copies into a fixed buffer that the crash path can read, truncating to PATH_MAX - 1 bytes plus a
// terminating zero; with a PATH_MAX of 4096, a 5000-byte path keeps its first 4095 bytes.
void copyPath(char* dest, const std::string& path) {
  const std::size_t n = std::min(path.size(), static_cast<std::size_t>(PATH_MAX - 1));
  std::memcpy(dest, path.data(), n);
  dest[n] = 0;
}

// Writes the crash log of the calling thread. A report still waiting to be
// sent is kept: the new one then goes into the queued reports.
int writeCrashLog(const CrashSignalInfo& signal, const ThreadState& state) {
  // O_EXCL makes this open fail with EEXIST while a report is pending, so an unsent report is not
  // overwritten; the queued path is truncated instead, since it is named by this run's report
  // UUID.
  int fd = open(gReportPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) fd = open(gQueuedPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // A failed open, or later a failed close, gives kCrashInternal; otherwise the writer's own code
  // is returned.
  if (fd < 0) return kCrashInternal;
  AsyncFile file(fd, kCrashLogLimit);
  const int err = gWriter.writeReport(ThreadSuspender::currentThread(), *gImages, file, signal, &state);
  gWriter.close();
  if (!file.close()) return kCrashInternal;
  return err;
}

// Crash callback for every registered signal. Returning false without forwarding leaves the signal
// unhandled, so the entry point raises it again.
bool signalCrashCallback(int signo, siginfo_t* info, void* userContext, void*, const TallyCrashSignalHandler::Next*) {
  const pid_t self = ThreadSuspender::currentThread();
  pid_t expected = 0;
  // The first faulting thread stores its id; on failure `expected` holds the id already stored.
  if (!gCrashingThread.compare_exchange_strong(expected, self)) {
    // A fault inside the crash path itself: let the default action end it.
    if (expected == self) return false;
    // Another thread is writing its log and will end the process.
    for (;;) pause();
  }
  // Default actions go back in before writing, so the signal raised again after this callback
  // returns ends the process, and a fault later in the writing is not dispatched here again.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int s : kCrashSignals) sigaction(s, &dfl, nullptr);
  // The log records the registers at the fault, taken from the user context, not those of this
  // handler.
  const ThreadState state = ThreadState::fromUserContext(userContext);
  CrashSignalInfo si;
  si.signo = signo;
  si.code = info ? info->si_code : 0;
  // A signal sent by a process carries its sender, not an address.
  si.address = info && info->si_code > 0 ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
  const int err = writeCrashLog(si, state);
  // The client callback runs only after a log was written successfully.
  if (err == kCrashOk && gCallbacks.handleSignal) gCallbacks.handleSignal(info, userContext, gCallbacks.context);
  return false;
}

// __cxa_demangle returns a malloc'd buffer and status 0 on success; on any failure the raw name is
// kept, and free of a null pointer does nothing.
std::string demangle(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = status == 0 && d ? d : name;
  std::free(d);
  return s;
}

// Records the exception being thrown and aborts, so that the SIGABRT path
// writes the log with it. The stack is still the thrower's: nothing caught
// the exception, so nothing unwound.
[[noreturn]] void uncaughtExceptionHandler() {
  void* frames[CrashLogWriter::kMaxFrames];
  const int count = backtrace(frames, CrashLogWriter::kMaxFrames);
  std::string name = "Unknown", reason;
  // Rethrowing the current exception reveals its type. plat::Exception is tried first for its own
  // name and reason, then std::exception for its dynamic type and what(), then any other type by
  // its type_info alone. With no current exception, as when terminate is called directly, the name
  // stays "Unknown" and the reason stays empty.
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const plat::Exception& e) {
      name = e.name();
      reason = e.reason();
    } catch (const std::exception& e) {
      name = demangle(typeid(e).name());
      reason = e.what();
    } catch (...) {
      if (const std::type_info* t = abi::__cxa_current_exception_type()) name = demangle(t->name());
    }
  }
  // Only the first recorded exception is kept, so a second pass through terminate does not replace
  // it.
  if (!gWriter.hasException())
    gWriter.setException(name.c_str(), reason.c_str(), const_cast<const void* const*>(frames), count);
  // abort raises SIGABRT, which reaches signalCrashCallback when that signal is registered and
  // writes the log with this exception.
  std::abort();
}

std::string readFile(const std::string& path, int* err) {
  std::ifstream in(path, std::ios::binary);
  // An error of 0 means success; when the stream fails without setting errno, ENOENT is reported.
  if (!in) {
    *err = errno ? errno : ENOENT;
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  *err = 0;
  return s.str();
}

}  // namespace

TallyCrashReporter::TallyCrashReporter(std::string applicationIdentifier, std::string applicationVersion,
                                       TallyCrashReporterConfig config, std::string cachesDirectory)
    : identifier_(std::move(applicationIdentifier)), version_(std::move(applicationVersion)), config_(config) {
  // Slashes in the identifier would add folder levels, so they become underscores: "org/app" gives
  // <caches>/CrashReporter/org_app.
  std::string folder = identifier_;
  std::replace(folder.begin(), folder.end(), '/', '_');
  directory_ = cachesDirectory + "/" + kDataFolder + "/" + folder;
}

std::unique_ptr<TallyCrashReporter> TallyCrashReporter::withBundle(TallyCrashReporterConfig config) {
  plat::Bundle& bundle = plat::Bundle::main();
  std::string identifier = bundle.objectForInfoDictionaryKey("CFBundleIdentifier").asString();
  if (identifier.empty()) {
    // The GNU C library's short process name serves as the identifier when the bundle has none.
    const char* process = program_invocation_short_name;
    if (!process || !*process)
      throw plat::Exception("CrashReporterException", "Can not determine process identifier or process name");
    plat::logf("[CrashReporter] Warning -- bundle identifier, using process name %@", std::string(process));
    identifier = process;
  }
  std::string version = bundle.objectForInfoDictionaryKey("CFBundleVersion").asString();
  if (version.empty()) plat::logf("[CrashReporter] Warning -- bundle version unavailable");
  return std::make_unique<TallyCrashReporter>(identifier, version, config, plat::Paths::shared().caches());
}

// Keeps only bits 0 and 1, the symbol-table and class-metadata bits: 5 maps to 1 and 6 maps to 2.
std::uint32_t TallyCrashReporter::mapToAsyncSymbolicationStrategy(std::uint32_t strategy) {
  return strategy == 0 ? 0 : (strategy & 3);
}

plat::Result<void> TallyCrashReporter::populateCrashReportDirectory() const {
  // The data folder comes first, so the queued folder inside it is created after its parent.
  for (const std::string& dir : {directory_, queuedCrashReportDirectory()}) {
    std::string partial;
    std::stringstream parts(dir);
    // Creates each level in turn: "/a/b" makes "/a" and then "/a/b". Every level gets a leading
    // slash, so the path is taken from the root, and a level that already exists is accepted.
    for (std::string part; std::getline(parts, part, '/');) {
      if (part.empty()) continue;
      partial += "/" + part;
      if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
        return crashReporterPosixError(errno, "Could not create the crash report folder " + partial);
    }
  }
  return {};
}

// Only existence is checked, not whether the file is readable or complete.
bool TallyCrashReporter::hasPendingCrashReport() const { return access(crashReportPath().c_str(), F_OK) == 0; }

plat::Result<std::string> TallyCrashReporter::loadPendingCrashReportData() const {
  int err = 0;
  std::string data = readFile(crashReportPath(), &err);
  if (err != 0) return crashReporterPosixError(err, "Could not read the pending crash report");
  return data;
}

plat::Result<void> TallyCrashReporter::purgePendingCrashReport() const {
  // If the pending report cannot be removed, no queued report is promoted.
  if (unlink(crashReportPath().c_str()) != 0)
    return crashReporterPosixError(errno, "Could not remove the pending crash report");
  // The oldest queued report becomes the pending one.
  std::vector<std::pair<long long, std::string>> queued;
  // A missing or unreadable queued folder counts as empty; only names ending in ".vxcrash" count,
  // each keyed by its modification time in nanoseconds.
  if (DIR* d = opendir(queuedCrashReportDirectory().c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() < 8 || name.compare(name.size() - 8, 8, ".vxcrash") != 0) continue;
      const std::string path = queuedCrashReportDirectory() + "/" + name;
      struct stat st {};
      if (stat(path.c_str(), &st) == 0)
        queued.emplace_back(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, path);
    }
    closedir(d);
  }
  if (!queued.empty()) {
    // Ascending order puts the oldest first, and equal times fall back to path order; one queued
    // report moves per purge.
    std::sort(queued.begin(), queued.end());
    if (rename(queued.front().second.c_str(), crashReportPath().c_str()) != 0)
      return crashReporterPosixError(errno, "Could not move a queued crash report");
  }
  return {};
}

void TallyCrashReporter::setCrashCallbacks(const CrashReporterCallbacks& callbacks) {
  if (enabled_) throw plat::Exception("CrashReporterException", "The crash reporter has alread been enabled");
  VX_ASSERT(callbacks.version == 0, "TallyCrashReporter::setCrashCallbacks: callbacks version must be 0");
  // Copied into the global that the crash path reads.
  gCallbacks = callbacks;
}

plat::Result<void> TallyCrashReporter::enableCrashReporter() {
  {
    // The flag is claimed under the lock, so of concurrent calls exactly one goes on; it is set
    // before any step below, so every later call gets the busy error even when this one fails.
    std::lock_guard<std::mutex> lock(gEnableLock);
    if (gEnabledOnce) return crashReporterError(kCrashReporterResourceBusy, "A CrashReporter instance has already been enabled");
    gEnabledOnce = true;
  }
  if (enabled_) throw plat::Exception("CrashReporterException", "The crash reporter has alread been enabled");
  VX_TRY(populateCrashReportDirectory());
  // Paths, writer, image list and thread suspender are all set up before any handler is
  // registered, because the crash path reads them without checks.
  copyPath(gReportPath, crashReportPath());
  gWriter.prepare(identifier_.c_str(), version_.c_str(), mapToAsyncSymbolicationStrategy(config_.symbolicationStrategy()),
                  false);
  // The queued file name ends in ".vxcrash", the suffix purgePendingCrashReport looks for.
  copyPath(gQueuedPath, queuedCrashReportDirectory() + "/" + plat::Uuid::stringFromBytes(gWriter.reportUuid()) + ".vxcrash");
  gImages = &ImageList::shared();
  ThreadSuspender::install();
  // Every thread the program owns gets an alternate stack for the handler.
  plat::ThreadStartHooks::add([] { TallyCrashSignalHandler::installAlternateStack(); });
  auto& handler = TallyCrashSignalHandler::sharedHandler();
  // Config 0 registers all six crash signals, 1 registers only SIGABRT and any other value
  // registers none; the terminate handler is installed in every case.
  if (config_.signalHandlerType() == TallyCrashReporterConfig::kSignalHandlers) {
    for (int s : kCrashSignals) VX_TRY(handler.registerHandlerForSignal(s, signalCrashCallback, nullptr));
  } else if (config_.signalHandlerType() == TallyCrashReporterConfig::kMachExceptions) {
    VX_TRY(handler.registerHandlerForSignal(SIGABRT, signalCrashCallback, nullptr));
  }
  std::set_terminate(uncaughtExceptionHandler);
  enabled_ = true;
  return {};
}

plat::Result<std::string> TallyCrashReporter::generateLiveReport() {
  return generateLiveReport(ThreadSuspender::currentThread());
}

namespace {

// Carries the writer, file and signal into the capture callback through its void pointer, since
// that callback is a captureless lambda, and brings the result back.
struct LiveWrite {
  CrashLogWriter* writer;
  AsyncFile* file;
  const CrashSignalInfo* signal;
  int result;
};

}  // namespace

// noinline keeps a frame of its own, so __builtin_return_address(0) is an address in the caller;
// it becomes the fault address of the synthetic SIGTRAP.
__attribute__((noinline)) plat::Result<std::string> TallyCrashReporter::generateLiveReport(pid_t thread) {
  const auto faultAddress = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  static std::mutex oneAtATime;  // the writer suspends threads process-wide
  std::lock_guard<std::mutex> lock(oneAtATime);
  std::string path = plat::Paths::shared().temporary() + "/live_crash_report.XXXXXX";
  // mkostemp replaces the XXXXXX suffix in place and creates the file exclusively.
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return crashReporterPosixError(errno, "Failed to create temporary path");
  ImageList::shared().refresh();
  ThreadSuspender::install();
  CrashLogWriter writer;
  writer.prepare(identifier_.c_str(), version_.c_str(), mapToAsyncSymbolicationStrategy(config_.symbolicationStrategy()),
                 true);
  AsyncFile file(fd, kCrashLogLimit);
  CrashSignalInfo signal;
  signal.signo = SIGTRAP;
  signal.code = 2;  // TRAP_TRACE
  signal.address = faultAddress;
  int err;
  // For the calling thread the registers come from captureCurrentThread, and its callback writes
  // the report while that frame exists; another thread is written with no state given.
  if (thread == ThreadSuspender::currentThread()) {
    LiveWrite live{&writer, &file, &signal, 0};
    captureCurrentThread(
        [](const ThreadState& state, void* context) {
          auto* l = static_cast<LiveWrite*>(context);
          l->result = l->writer->writeReport(ThreadSuspender::currentThread(), ImageList::shared(), *l->file,
                                             *l->signal, &state);
          return 0;
        },
        &live);
    err = live.result;
  } else {
    err = writer.writeReport(thread, ImageList::shared(), file, signal, nullptr);
  }
  writer.close();
  // A failed close counts only when the write succeeded, so the first error is kept.
  if (!file.close() && err == kCrashOk) err = kCrashOutputFile;
  writer.free();
  // The result starts as an error and is replaced only by a successful read-back.
  plat::Result<std::string> result = crashReporterError(kCrashReporterUnknownError, "Failed to write the crash report to disk");
  if (err != kCrashOk) {
    plat::logf("Write failed with error %@", std::string(crashLogErrorText(err)));
  } else {
    int readErr = 0;
    std::string data = readFile(path, &readErr);
    result = readErr == 0 ? plat::Result<std::string>(std::move(data))
                          : plat::Result<std::string>(crashReporterError(kCrashReporterUnknownError,
                                                                         "Unable to open live crash report for reading"));
  }
  // The temporary file is removed whether or not the report succeeded, and a failure to remove it
  // is only logged.
  if (unlink(path.c_str()) != 0)
    plat::logf("Failure occured deleting live crash report: %@", std::string(std::strerror(errno)));
  return result;
}

}  // namespace analytics::crash
