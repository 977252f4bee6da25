/*
 * Opens a folder with O_PATH under a parent descriptor without following a link, then judges kind,
 * owner and mode on what was opened, so the check and the descriptor returned are the same object.
 * The make variants call mkdirat with mode 0700 first, accept an existing folder, and judge it the
 * same way. The path and owner-less overloads go through the same function with AT_FDCWD and the
 * effective user id. Errors carry code 1 when the folder cannot be made, 2 for a wrong kind, owner
 * or mode, 3 when it cannot be opened or examined.
 */
#include "platform/store/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/Descriptor.h"
#include "platform/core/Error.h"

namespace plat {

namespace {

Error folderError(long code, const std::string& text) {
  return Error::withDescription(kPrivateFolderErrorDomain, code, text);
}

// 0755 gives "755"; callers pass at most 0777, three digits.
std::string octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%03o", mode);
  return text;
}

// Why the open failed, in words: a link or a file at the folder's place is
// "not a folder"; anything else (missing, a parent that cannot be searched)
// says what the system said.
std::string openProblem(int parent, const std::string& name, const std::string& folder, int error) {
  struct stat st {};
  if ((error == ENOTDIR || error == ELOOP) && ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISDIR(st.st_mode))
    return folder + " is not a folder";
  return "the folder " + folder + " cannot be reached (" + std::strerror(error) + ")";
}

}  // namespace

Result<Descriptor> openPrivateFolderAt(int parent, const std::string& name, const std::string& folder, uid_t owner,
                                       OthersMay others) {
  Descriptor fd(retryOnInterrupt(
      [&] { return ::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
  // errno is read right after the open, before anything else can change it.
  if (!fd) return folderError(3, openProblem(parent, name, folder, errno));
  // O_PATH with O_NOFOLLOW opens a link itself rather than failing, so the
  // kind is judged on what was opened.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return folderError(3, openProblem(parent, name, folder, errno));
  if (!S_ISDIR(st.st_mode)) return folderError(2, folder + " is not a folder");
  if (st.st_uid != owner) return folderError(2, "the folder " + folder + " belongs to another user");
  // Nothing refuses any group or other bit; Look refuses only their write bits, so mode 0755
  // passes Look but fails Nothing as "mode 755".
  if (others == OthersMay::Nothing && (st.st_mode & 077))
    return folderError(2, "the folder " + folder + " lets other users in (mode " + octal(st.st_mode & 0777) + ")");
  if (others == OthersMay::Look && (st.st_mode & 022))
    return folderError(2, "the folder " + folder + " lets other users write in it (mode " + octal(st.st_mode & 0777) + ")");
  return fd;
}

Result<Descriptor> openPrivateFolder(const std::string& folder, uid_t owner, OthersMay others) {
  return openPrivateFolderAt(AT_FDCWD, folder, shownPath(folder), owner, others);
}

Result<Descriptor> openPrivateFolder(const std::string& folder, OthersMay others) {
  return openPrivateFolder(folder, ::geteuid(), others);
}

// Empty when the folder passes; otherwise the one-sentence reason.
std::string privateFolderProblem(const std::string& folder, uid_t owner, OthersMay others) {
  auto opened = openPrivateFolder(folder, owner, others);
  return opened ? std::string() : opened.error().localizedDescription();
}

std::string privateFolderProblem(const std::string& folder, OthersMay others) {
  return privateFolderProblem(folder, ::geteuid(), others);
}

Result<Descriptor> makePrivateFolder(const std::string& folder, uid_t owner) {
  return makePrivateFolderAt(AT_FDCWD, folder, shownPath(folder), owner);
}

Result<Descriptor> makePrivateFolder(const std::string& folder) { return makePrivateFolder(folder, ::geteuid()); }

Result<Descriptor> makePrivateFolderAt(int parent, const std::string& name, const std::string& shown, uid_t owner) {
  // An existing folder is not an error: it is judged like a new one, and one with a wrong owner or
  // mode is refused, never changed.
  if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
    return folderError(1, "the folder " + shown + " cannot be made (" + std::strerror(errno) + ")");
  return openPrivateFolderAt(parent, name, shown, owner);
}

}  // namespace plat
