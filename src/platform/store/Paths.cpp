/*
 * Works out the data root from the environment and hands out folders and files under it, making
 * folders on first use. prepareRoot judges the root, makes its private tmp/, and then holds it
 * open, replacing root_ with a /proc/self/fd path so every path built from root_ afterwards goes
 * through that descriptor. A shared instance sits behind a mutex and setShared swaps it. Also
 * removes trees and old entries.
 */
#include "platform/store/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/core/Descriptor.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/PrintableText.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/GuardedPath.h"
#include "platform/store/PrivateFolder.h"

namespace plat {

namespace {
// Guards making and swapping gSharedPaths; setShared hands back the previous instance, so
// references from earlier shared() calls stay valid while the caller keeps it.
std::mutex gPathsMutex;
std::shared_ptr<Paths> gSharedPaths;

// Unset and empty both give "", so VEXLO_HOME="" falls through to the next choice.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : "";
}

std::string home() {
  std::string h = env("HOME");
  return h.empty() ? "/tmp" : h;
}
}  // namespace

// "/data//" becomes "/data"; "/" stays "/".
Paths::Paths(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::string Paths::defaultRoot() {
  if (auto v = env("VEXLO_HOME"); !v.empty()) return v;
  if (auto v = env("XDG_DATA_HOME"); !v.empty()) return v + "/vexlo";
  return home() + "/.local/share/vexlo";
}

Paths& Paths::shared() {
  std::lock_guard<std::mutex> lock(gPathsMutex);
  if (!gSharedPaths) gSharedPaths = std::make_shared<Paths>(defaultRoot());
  return *gSharedPaths;
}

std::shared_ptr<Paths> Paths::setShared(std::shared_ptr<Paths> p) {
  std::lock_guard<std::mutex> lock(gPathsMutex);
  std::swap(gSharedPaths, p);
  return p;
}

// Failures to make the folders are ignored and the path is returned anyway; a missing folder shows
// up at the first write into it.
std::string Paths::folder(const std::string& name) const {
  std::string path = root_ + "/" + name;
  if (!isDirectory(path)) {
    (void)makeDirectories(root_, 0700);
    (void)makeDirectories(path, 0700);
  }
  return path;
}

std::string Paths::caches() const { return folder("Caches"); }
std::string Paths::applicationSupport() const { return folder("Application Support"); }
std::string Paths::documents() const { return folder("Documents"); }

namespace {

// Code 2 in the private-folder domain; the description is a whole sentence for a person.
Error rootRefused(const std::string& root, const std::string& why) {
  return Error::withDescription(kPrivateFolderErrorDomain, 2,
                                "Vexlo keeps nothing in the data root " + shortenedPath(root) + ": " + why +
                                    "; it needs a folder of your own that no one else can write (see VEXLO_HOME)");
}

// The path through /proc by which this process reaches what it holds open
// as `held`.
std::string pathThrough(const Descriptor& held) { return "/proc/self/fd/" + std::to_string(held.get()); }

// Whether a path through /proc leads the kernel to what this process holds
// open: not when /proc is missing, where every such path names nothing.
// Asked of "/", so that the answer comes before anything is made.
bool procReachesDescriptors() {
  // "/" opened directly and through /proc/self/fd/N are the same folder only when /proc resolves
  // descriptors; same device and inode show it.
  const Descriptor top(retryOnInterrupt([] { return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  struct stat viaProc {}, own {};
  return top && ::stat(pathThrough(top).c_str(), &viaProc) == 0 && ::fstat(top.get(), &own) == 0 &&
         viaProc.st_dev == own.st_dev && viaProc.st_ino == own.st_ino;
}

}  // namespace

Result<void> Paths::prepareRoot() {
  // Once held, later calls change nothing. Every failure returns before held_ is set, so a later
  // call tries again.
  if (held_) return {};
  // Asked first: the walk below makes the root, and folders above it, as it
  // goes.
  if (!procReachesDescriptors())
    return Error::withDescription(kPrivateFolderErrorDomain, 4,
                                  "Vexlo needs /proc mounted to keep its data root " + shortenedPath(root_) +
                                      " open while it runs, and it is not");
  auto root = openGuardedFolder(root_, ::geteuid());
  if (!root) return rootRefused(root_, root.error().localizedDescription());
  // Taken before the descriptor moves into held_; the number stays the same.
  const std::string through = pathThrough(*root);
  // Made under the held descriptor, not by path, so tmp/ lands in the folder just judged.
  auto tmp = makePrivateFolderAt(root->get(), "tmp", shortenedPath(root_) + "/tmp", ::geteuid());
  if (!tmp) return rootRefused(root_, tmp.error().localizedDescription());
  // Paths shown to people read as the person knows them: the log writes the
  // root as given; shownPath writes its real path, or the root as given
  // where the real path cannot be had.
  showHeldFolderAs(root->get(), root_);
  Log::setShownPath(through, root_);
  // The deleter runs when the last copy of this Paths lets go and removes the display mapping
  // before the descriptor is destroyed.
  held_ = std::shared_ptr<const Descriptor>(new Descriptor(std::move(*root)), [](const Descriptor* held) {
    forgetHeldFolder(held->get());
    delete held;
  });
  // From here root() and every file path built on it read "/proc/self/fd/N/...".
  root_ = through;
  return {};
}

// makePrivateFolder accepts an existing tmp/ only if private; otherwise kNoFolder, under which
// nothing can be made.
std::string Paths::temporary() const {
  if (!isDirectory(root_)) (void)makeDirectories(root_, 0700);
  const std::string path = root_ + "/tmp";
  if (auto made = makePrivateFolder(path); !made) {
    logf("Paths: nothing is kept in tmp/: %@", made.error().localizedDescription());
    return kNoFolder;
  }
  return path;
}

HeldPath Paths::album() const {
  std::string path;
  if (auto v = env("VEXLO_ALBUM"); !v.empty()) path = v;
  else if (!env("VEXLO_HOME").empty()) path = root_ + "/Pictures/Vexlo";
  else if (auto v = env("XDG_PICTURES_DIR"); !v.empty()) path = v + "/Vexlo";
  else path = home() + "/Pictures/Vexlo";
  (void)makeDirectories(path, 0755);
  return HeldPath(path);
}

std::string Paths::makeTemporaryDirectory(const std::string& prefix) const {
  const std::string folder = temporary();
  if (folder == kNoFolder) return "";
  std::string tmpl = folder + "/" + prefix + "XXXXXX";
  // mkdtemp needs a writable, nul-ended buffer; it replaces the six X's and makes the folder with
  // mode 0700.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return "";
  return buf.data();
}

// "" and "/" are refused; a missing path counts as removed. The walk goes depth-first (FTW_DEPTH)
// so contents go before their folder, never follows links (FTW_PHYS), keeps at most 16 descriptors
// open, and stops at the first removal that fails.
bool removeTree(const std::string& path) {
  if (path.empty() || path == "/") return false;
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return true;
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
  auto fn = [](const char* p, const struct stat*, int, struct FTW*) -> int { return remove(p); };
  return nftw(path.c_str(), fn, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

// Names are gathered first and removed after closedir, so removal never runs during the readdir
// loop. Age is read from each entry's own mtime (lstat); with age 86400, an entry changed 90000
// seconds ago goes, and any age of 0 or less takes all.
void removeEntriesOlderThan(const std::string& folder, const std::string& prefix, double age) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const time_t now = std::time(nullptr);
  std::vector<std::string> old;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !name.starts_with(prefix)) continue;
    struct stat st {};
    const std::string path = folder + "/" + name;
    if (lstat(path.c_str(), &st) == 0 && (age <= 0 || double(now - st.st_mtime) > age)) old.push_back(path);
  }
  closedir(dir);
  for (const auto& path : old) (void)removeTree(path);
}

}  // namespace plat
