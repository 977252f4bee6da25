#include "platform/store/GuardedPath.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/PrintableText.h"
#include "platform/store/PrivateFolder.h"

namespace plat {

namespace {

Error guardError(const std::string& text) { return Error::withDescription(kPrivateFolderErrorDomain, 2, text); }

// A path in a refusal: cut in the middle when long, so the sentence still
// ends with the reason.
std::string named(const std::string& path) { return shortenedPath(path); }

// How many links a data root may lead through, one after another, before
// it counts as a loop.
constexpr int kMaxLinks = 40;

std::string modeText(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%o", mode);
  return text;
}

std::vector<std::string> componentsOf(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = path.find('/', at);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

std::string pathOf(const std::vector<std::string>& parts, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return path.empty() ? "/" : path;
}

// The real path of `parts` (from "/"), as components: the longest part
// that exists with its links resolved, then the names below it that do
// not exist yet ("." dropped, ".." taking the name before it away).
Result<std::vector<std::string>> realComponents(std::vector<std::string> parts) {
  std::vector<std::string> missing;
  std::vector<std::string> real;
  for (;;) {
    const std::string candidate = pathOf(parts, parts.size());
    char resolved[PATH_MAX];
    if (::realpath(candidate.c_str(), resolved)) {
      real = componentsOf(resolved);
      break;
    }
    if (errno != ENOENT || parts.empty())
      return guardError("the folder " + named(candidate) + " cannot be reached (" + std::strerror(errno) + ")");
    missing.insert(missing.begin(), parts.back());
    parts.pop_back();
  }
  for (const auto& name : missing) {
    if (name == ".") continue;
    if (name == "..") {
      if (!real.empty()) real.pop_back();
      continue;
    }
    real.push_back(name);
  }
  return real;
}

// Opens `name` in the folder open as `parent`, making it (0700) when it is
// missing; never through a link.
Result<Descriptor> openOrMake(int parent, const std::string& name, const std::string& path) {
  const std::string shown = named(path);
  auto open = [&] {
    return Descriptor(retryOnInterrupt(
        [&] { return ::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
  };
  Descriptor fd = open();
  if (!fd && errno == ENOENT) {
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
      return guardError("the folder " + shown + " cannot be made (" + std::strerror(errno) + ")");
    fd = open();
  }
  if (!fd) {
    if (errno == ENOTDIR || errno == ELOOP) return guardError(shown + " is not a folder");
    return guardError("the folder " + shown + " cannot be reached (" + std::strerror(errno) + ")");
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return guardError(shown + " is not a folder");
  return fd;
}

Result<Descriptor> openGuarded(const std::string& folder, uid_t owner, int linksLeft);

// The folder's own name is a link in the folder open as `at` (at `here`,
// which has passed): followed when the link is the user's or root's, so that
// only they can change where it leads (the folder it lies in lets no one
// else write, or is sticky and the link the user's own); then where it
// leads is judged as a data root of its own.
Result<Descriptor> followLink(int at, const std::string& here, const std::string& name, const struct stat& link,
                              const struct stat& in, uid_t owner, int linksLeft) {
  const std::string path = (here == "/" ? "" : here) + "/" + name;
  const bool othersWriteIn = (in.st_mode & 022) != 0;
  if (link.st_uid != owner && (othersWriteIn || link.st_uid != 0))
    return guardError("the link " + named(path) + " belongs to another user, who can change where it leads");
  if (linksLeft <= 0) return guardError("the link " + named(path) + " leads through too many links");
  std::string target(static_cast<size_t>(link.st_size > 0 ? link.st_size : 256) + 1, '\0');
  const ssize_t n = ::readlinkat(at, name.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<size_t>(n) >= target.size()) {
    const std::string why = n < 0 ? std::string(" (") + std::strerror(errno) + ")" : "";
    return guardError("the link " + named(path) + " cannot be read" + why);
  }
  target.resize(static_cast<size_t>(n));
  return openGuarded(target[0] == '/' ? target : here + "/" + target, owner, linksLeft - 1);
}

Result<Descriptor> openGuarded(const std::string& folder, uid_t owner, int linksLeft) {
  std::string absolute = folder;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd))
      return guardError("the working folder cannot be reached (" + std::string(std::strerror(errno)) + ")");
    absolute = std::string(cwd) + "/" + absolute;
  }
  // The folder's own name is not resolved with those above it: a link there
  // is judged as a link (followLink).
  auto parts = componentsOf(absolute);
  std::string last;
  if (!parts.empty() && parts.back() != "." && parts.back() != "..") {
    last = parts.back();
    parts.pop_back();
  }
  auto above = VX_TRY(realComponents(std::move(parts)));
  if (last.empty()) {
    if (above.empty()) return openPrivateFolderAt(AT_FDCWD, "/", named(folder), owner, OthersMay::Look);
    last = above.back();
    above.pop_back();
  }

  Descriptor at(retryOnInterrupt([] { return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  if (!at) return guardError(std::string("the folder / cannot be reached (") + std::strerror(errno) + ")");
  for (size_t i = 0; i <= above.size(); ++i) {
    const std::string here = pathOf(above, i);
    struct stat st {};
    if (::fstat(at.get(), &st) != 0)
      return guardError("the folder " + named(here) + " cannot be reached (" + std::strerror(errno) + ")");
    if (st.st_uid != 0 && st.st_uid != owner)
      return guardError("the folder " + named(here) + " above it belongs to another user");
    const bool othersWrite = (st.st_mode & 022) != 0;
    const bool sticky = (st.st_mode & S_ISVTX) != 0;
    if (othersWrite && !sticky)
      return guardError("the folder " + named(here) + " above it lets other users write in it (mode " +
                        modeText(st.st_mode & 07777) + ")");
    if (i == above.size()) {
      struct stat own {};
      if (::fstatat(at.get(), last.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode))
        return followLink(at.get(), here, last, own, st, owner, linksLeft);
      // The folder itself: the user's own (which a sticky folder above it
      // asks for too), no one else's to write in.
      if (::mkdirat(at.get(), last.c_str(), 0700) != 0 && errno != EEXIST)
        return guardError("the folder " + named(folder) + " cannot be made (" + std::strerror(errno) + ")");
      return openPrivateFolderAt(at.get(), last, named(folder), owner, OthersMay::Look);
    }
    const std::string next = pathOf(above, i + 1);
    Descriptor below = VX_TRY(openOrMake(at.get(), above[i], next));
    if (othersWrite) {
      // A sticky folder keeps others from renaming or removing what is not
      // theirs: safe only when the folder below is the user's.
      struct stat nextSt {};
      if (::fstat(below.get(), &nextSt) != 0 || nextSt.st_uid != owner)
        return guardError("the folder " + named(next) + " is not yours, in " + named(here) +
                          " where others can write (mode " + modeText(st.st_mode & 07777) + ")");
    }
    at = std::move(below);
  }
  return guardError("the folder " + named(folder) + " cannot be reached");  // not reached
}

}  // namespace

Result<Descriptor> openGuardedFolder(const std::string& folder, uid_t owner) {
  return openGuarded(folder, owner, kMaxLinks);
}

}  // namespace plat
