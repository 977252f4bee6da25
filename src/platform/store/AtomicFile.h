#pragma once
// Whole-file reads and crash-safe whole-file writes.
//
// A write goes to a temporary file in the same folder, is flushed to disk,
// renamed over the target and the folder flushed: a crash at any moment
// leaves either the old file or the new one, never a torn one.

#include <string>
#include <sys/types.h>

#include "platform/core/Error.h"
#include "platform/core/Result.h"

namespace plat {

inline constexpr const char* kFileErrorDomain = "VXFileErrorDomain";

// How a failure names the file it failed on: "`what` PATH: the system's
// reason for `err`", the path as shownPath shows it (a path through the
// held data root as the folder's real path), so one sentence serves the
// log, an alert and another program alike.
std::string fileFailureText(const std::string& what, const std::string& path, int err);
// That sentence as an error of kFileErrorDomain whose code is `err`.
Error fileError(const std::string& what, const std::string& path, int err);

// What the program writes is the user's alone unless a caller says
// otherwise (the photo album does): files 0600, folders 0700.
Result<void> writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0600);
// Deletes the temporary files that writers of `path` killed mid-write left
// beside it; one a live writer still holds is kept. Call before first use.
void removeStaleTemporaries(const std::string& path);
// The file's bytes, or why it cannot be read.
Result<std::string> readFile(const std::string& path);
// mkdir -p with the given mode for the folders it creates.
[[nodiscard]] bool makeDirectories(const std::string& path, mode_t mode = 0700);
bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);

// The call that flushes a file or folder to disk in writeFileAtomically
// (fsync). Tests put an observer in its place; null restores fsync. Returns
// the previous one. Not to be swapped while writes run on other threads.
using FileSyncFunction = int (*)(int fd);
FileSyncFunction setFileSyncFunction(FileSyncFunction sync);

}  // namespace plat
