/*
 * Builds whole-file reads and crash-safe writes on POSIX calls. writeFileAtomically creates a
 * ".BASE.tmp.XXXXXX" file beside the target with mkostemp and holds an exclusive flock on it while
 * writing. It then flushes through the swappable gFileSync, renames the file over the target and
 * flushes the folder. removeStaleTemporaries matches that same naming rule (temporaryPrefix plus
 * six characters) and deletes only files whose lock it can take. Every failure becomes a
 * kFileErrorDomain error worded by fileFailureText.
 */
#include "platform/store/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/Descriptor.h"
#include "platform/store/detail/ReadInto.h"

namespace plat {

namespace {

// Starts as fsync; being atomic, the pointer can be swapped and read without a data race on the
// pointer itself.
std::atomic<FileSyncFunction> gFileSync{&::fsync};

int syncToDisk(int fd) { return gFileSync.load()(fd); }

// "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" gives ".".
std::string dirName(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// For base "save.dat" this is ".save.dat.tmp.", a hidden name in the target's folder.
std::string temporaryPrefix(const std::string& base) { return "." + base + ".tmp."; }

}  // namespace

std::string fileFailureText(const std::string& what, const std::string& path, int err) {
  return what + " " + shownPath(path) + ": " + std::strerror(err);
}

Error fileError(const std::string& what, const std::string& path, int err) {
  return Error::withDescription(kFileErrorDomain, err, fileFailureText(what, path, err));
}

void removeStaleTemporaries(const std::string& path) {
  const std::string dir = dirName(path);
  const std::string prefix = temporaryPrefix(baseName(path));
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // Exactly the names writeFileAtomically makes: the prefix and six characters.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string full = dir + "/" + name;
    int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st{};
    // With LOCK_NB, a file a live writer still locks fails here and is kept; O_NOFOLLOW makes
    // links fail to open, and S_ISREG passes over anything but plain files.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(full.c_str());
    close(fd);
  }
  closedir(d);
}

// Null puts fsync back, so the slot never holds null and syncToDisk calls through it unchecked.
FileSyncFunction setFileSyncFunction(FileSyncFunction sync) { return gFileSync.exchange(sync ? sync : &::fsync); }

Result<void> writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode) {
  std::string dir = dirName(path);
  std::string base = baseName(path);
  // Kept in the target's own folder, so the rename stays within one file system.
  std::string tmpl = dir + "/" + temporaryPrefix(base) + "XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return fileError("cannot create a temporary file for", path, errno);
  // Held until the file is closed: tells removeStaleTemporaries that a live
  // writer owns it. A killed writer's lock goes with the process.
  flock(fd, LOCK_EX);
  auto fail = [&](const char* what) {
    int err = errno;
    close(fd);
    unlink(name.data());
    return fileError(what, path, err);
  };
  if (fchmod(fd, mode) != 0) return fail("cannot set the mode of");
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // Interrupted before anything was written: the same write is tried again, and a short write
      // continues from `done`.
      if (errno == EINTR) continue;
      return fail("cannot write");
    }
    done += static_cast<size_t>(n);
  }
  if (syncToDisk(fd) != 0) return fail("cannot flush");
  if (close(fd) != 0) {
    int err = errno;
    unlink(name.data());
    return fileError("cannot close", path, err);
  }
  // rename replaces the target in one step; when it fails, the target is left as it was and the
  // temporary is removed.
  if (rename(name.data(), path.c_str()) != 0) {
    int err = errno;
    unlink(name.data());
    return fileError("cannot replace", path, err);
  }
  // Flushing the folder makes the rename itself lasting; the outcome of this step does not change
  // the result, since the new file is already in place.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    syncToDisk(dfd);
    close(dfd);
  }
  return {};
}

Result<std::string> readFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fileError("cannot open", path, errno);
  std::string out;
  const int err = detail::readInto(fd, std::string::npos, out);
  close(fd);
  if (err != 0) return fileError("cannot read", path, err);
  return out;
}

bool makeDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  std::string cur;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // The search starts past `pos`, so "/x/y" yields "/x" then "/x/y", and "a/b" yields "a" then
    // "a/b"; "/" alone is skipped.
    size_t next = path.find('/', pos + 1);
    cur = path.substr(0, next);
    pos = next;
    if (cur.empty() || cur == "/") continue;
    if (mkdir(cur.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  // mkdir reports EEXIST for a plain file too, so this final check is what rejects a file standing
  // where the folder should be.
  return isDirectory(path);
}

bool fileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace plat
