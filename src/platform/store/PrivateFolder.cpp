#include "platform/store/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/Error.h"

namespace plat {

namespace {

std::string octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%03o", mode);
  return text;
}

}  // namespace

std::string privateFolderProblem(const std::string& folder, uid_t owner) {
  // lstat: a link is judged as the link, never as what it points at.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return "the folder " + folder + " cannot be read (" + std::strerror(errno) + ")";
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  if (st.st_uid != owner) return "the folder " + folder + " belongs to another user";
  if (st.st_mode & 077) return "the folder " + folder + " lets other users in (mode " + octal(st.st_mode & 0777) + ")";
  return "";
}

std::string privateFolderProblem(const std::string& folder) { return privateFolderProblem(folder, ::getuid()); }

Result<void> makePrivateFolder(const std::string& folder, uid_t owner) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return Error::withDescription(kPrivateFolderErrorDomain, 1,
                                  "the folder " + folder + " cannot be made (" + std::strerror(errno) + ")");
  if (auto problem = privateFolderProblem(folder, owner); !problem.empty())
    return Error::withDescription(kPrivateFolderErrorDomain, 2, problem);
  return {};
}

Result<void> makePrivateFolder(const std::string& folder) { return makePrivateFolder(folder, ::getuid()); }

}  // namespace plat
