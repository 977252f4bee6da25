/*
 * Checks an address plus offset for overflow, then copies the bytes with the raw process_vm_readv
 * system call on the own process. Each failure becomes a crash error code instead of a fault.
 */
#include "analytics/crash/SafeMemory.h"

#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "analytics/crash/CrashLogError.h"

namespace analytics::crash {

bool safeAddOffset(std::uintptr_t address, std::intptr_t offset, std::uintptr_t* result) {
  if (offset >= 0) {
    const auto o = static_cast<std::uintptr_t>(offset);
    if (address > UINTPTR_MAX - o) return false;
    *result = address + o;
  } else {
    // Negating in unsigned arithmetic gives the magnitude, even for the most negative offset.
    const std::uintptr_t o = 0 - static_cast<std::uintptr_t>(offset);
    if (address < o) return false;
    *result = address - o;
  }
  return true;
}

int safeRead(std::uintptr_t address, std::intptr_t offset, void* dest, std::size_t length) {
  std::uintptr_t from = 0;
  if (!safeAddOffset(address, offset, &from)) return kCrashNoMemory;
  if (length == 0) return kCrashOk;
  if (from > UINTPTR_MAX - length) return kCrashNoMemory;
  // errno is saved and restored so that a caller, such as a signal handler, sees it unchanged.
  const int savedErrno = errno;
  iovec local{dest, length};
  iovec remote{reinterpret_cast<void*>(from), length};
  // The raw system call: the library's wrapper may be instrumented.
  const long n = syscall(SYS_process_vm_readv, static_cast<long>(getpid()), &local, 1UL, &remote, 1UL, 0UL);
  const int err = errno;
  errno = savedErrno;
  if (n == static_cast<long>(length)) return kCrashOk;
  // Fewer bytes than asked for, or EFAULT, means part of the range is unmapped.
  if (n >= 0 || err == EFAULT) return kCrashNotFound;  // a short read ends at an unmapped page
  if (err == EPERM || err == EACCES) return kCrashAccessDenied;
  return kCrashUnknown;
}

}  // namespace analytics::crash
