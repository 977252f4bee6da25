#include "store/catalog/VXLeftoverDownloads.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "net/NetDownloadFiles.h"
#include "pose/packs/VXStoreLayout.h"

namespace store {

namespace layout = pose::VXStoreLayout;

namespace {

// Taken as the program loads, before any download can start. The coarse
// clock is the one the kernel stamps files with, so a file written after
// this moment is never stamped earlier.
timespec coarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}
const timespec kProgramStart = coarseNow();

bool isBeforeProgramStart(const timespec& t) {
  return t.tv_sec < kProgramStart.tv_sec || (t.tv_sec == kProgramStart.tv_sec && t.tv_nsec < kProgramStart.tv_nsec);
}

bool hasEnding(const std::string& name, const std::string& tail) {
  return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// Removes the plain files of `folder` that `isLeftover` names and that were
// last changed before this program started.
void removeOldFiles(const std::string& folder, const std::function<bool(const std::string&)>& isLeftover) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> old;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!isLeftover(name)) continue;
    struct stat st{};
    const std::string path = folder + "/" + name;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && isBeforeProgramStart(st.st_mtim))
      old.push_back(path);
  }
  ::closedir(dir);
  for (const auto& path : old) (void)::unlink(path.c_str());
}

}  // namespace

void sweepLeftoverDownloads(const std::string& storeFolder, const std::string& temporaryFolder) {
  removeOldFiles(storeFolder, [](const std::string& name) {
    return hasEnding(name, layout::kPackArchiveSuffix) || name == layout::kCatalogueArchiveName ||
           name == layout::kReviewArchiveName;
  });
  removeOldFiles(temporaryFolder, [](const std::string& name) { return net::isPartialDownloadName(name); });
}

}  // namespace store
