#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/store/AtomicFile.h"
#include "support/TestEnvironment.h"

namespace {

// What the disk looked like at each flush of a write.
struct Flush {
  std::string path;        // the flushed file or folder
  std::string content;     // the flushed file's bytes ("" for a folder)
  std::string targetHeld;  // what the target file held at that moment
  bool closedOnExec;       // whether a program started then would hold it
};

std::string gTarget;
std::vector<Flush> gFlushes;
int gFailWith = 0;

int recordFlush(int fd) {
  char link[PATH_MAX] = {};
  ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
  Flush f{n > 0 ? std::string(link, size_t(n)) : "?", "", plat::readFile(gTarget).value_or("<none>"),
          (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0};
  if (!plat::isDirectory(f.path)) f.content = plat::readFile(f.path).value_or("<unreadable>");
  gFlushes.push_back(f);
  if (gFailWith) {
    errno = gFailWith;
    return -1;
  }
  return ::fsync(fd);
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTarget = dir.file("data");
    gFlushes.clear();
    gFailWith = 0;
    ASSERT_TRUE(plat::writeFileAtomically(gTarget, "old").ok());
    previous = plat::setFileSyncFunction(&recordFlush);
  }
  void TearDown() override { plat::setFileSyncFunction(previous); }
  std::string folder() const { return std::filesystem::canonical(dir.path()).string(); }
  size_t filesInFolder() const {
    return size_t(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
  }

  vxtest::TempDir dir;
  plat::FileSyncFunction previous = nullptr;
};

TEST_F(AtomicFileTest, TheNewFileIsOnDiskBeforeItReplacesTheOldOne) {
  ASSERT_TRUE(plat::writeFileAtomically(gTarget, "new").ok());
  ASSERT_EQ(gFlushes.size(), 2u);
  // First the complete temporary file beside the target, the old file still in place...
  EXPECT_EQ(std::filesystem::path(gFlushes[0].path).parent_path(), folder());
  EXPECT_NE(gFlushes[0].path, folder() + "/data");
  EXPECT_EQ(gFlushes[0].content, "new");
  EXPECT_EQ(gFlushes[0].targetHeld, "old");
  // ...then the folder, once the rename has happened.
  EXPECT_EQ(gFlushes[1].path, folder());
  EXPECT_EQ(gFlushes[1].targetHeld, "new");
}

// Another thread may start a program while a write runs: neither the
// temporary file (with its lock, which marks a live writer) nor the folder
// may reach it.
TEST_F(AtomicFileTest, NeitherTheTemporaryFileNorTheFolderReachesAProgramStartedMeanwhile) {
  ASSERT_TRUE(plat::writeFileAtomically(gTarget, "new").ok());
  ASSERT_EQ(gFlushes.size(), 2u);
  for (const auto& flush : gFlushes) EXPECT_TRUE(flush.closedOnExec) << flush.path;
}

TEST_F(AtomicFileTest, AFailedFlushKeepsTheOldFileAndSaysSo) {
  gFailWith = EIO;
  auto written = plat::writeFileAtomically(gTarget, "new");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().code(), EIO);
  EXPECT_EQ(plat::readFile(gTarget).value_or(""), "old");
  EXPECT_EQ(filesInFolder(), 1u);  // no temporary file left behind
}

}  // namespace
