#pragma once
// Writing bytes to an open file, whole: retried after a signal and after a
// short write, failing with the system's error number. The request
// library's downloads and the zip extraction write through it, so a test
// can put a failing call in the place of write(2) and see, say, a full disk
// named in what the user reads. Any thread.

#include <sys/types.h>

#include <cstddef>

namespace plat {

// 0 when all `size` bytes were written; else the error number of the write
// that failed (ENOSPC on a full disk, EDQUOT past a quota, EIO, ...).
[[nodiscard]] int writeFully(int fd, const void* data, size_t size);

// Whether `error` says the disk has no room left: ENOSPC, or EDQUOT (the
// user's quota is used up).
bool isNoSpaceError(int error);

// The call writeFully makes (write(2)). Tests put a failing one in its
// place; null restores write. Returns the previous one. Not to be swapped
// while writes run on other threads.
using FileWriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
FileWriteFunction setFileWriteFunction(FileWriteFunction write);

}  // namespace plat
