// The mail hand-off's private copies of attachments: each hand-off first
// removes the copies more than a day old, and nothing else under tmp/ (a
// link goes, never what it points at).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/MailProgram.h"
#include "platform/store/Paths.h"
#include "support/DesktopStandIns.h"
#include "support/TestEnvironment.h"

namespace {

using plat::MailProgram;

// Each test runs in its own VexloTest environment, so Paths::shared().temporary() points under
// that test's root.
class MailProgramTest : public vxtest::VexloTest {};

enum class Kind : int { Folder = 0, File = 1, Link = 2 };

// Sets `path`'s modification time `age` seconds into the past, without
// following a link.
void age(const std::string& path, time_t age) {
  // utimensat takes two times, access then modification; both are set to `when`.
  // AT_SYMLINK_NOFOLLOW ages a link itself rather than its target.
  const timespec when{std::time(nullptr) - age, 0};
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(MailProgramTest, AHandOffRemovesOnlyTheMailCopiesMoreThanADayOld) {
  namespace fs = std::filesystem;
  const std::string tmp = plat::Paths::shared().temporary();
  vxtest::TempDir outside;
  const time_t day = 24 * 60 * 60;
  const struct {
    const char* name;
    Kind kind;
    time_t age;
    bool removed;
  } cases[] = {
      {"mail-two-days", Kind::Folder, 2 * day, true},
      {"mail-a-day-and-a-minute", Kind::Folder, day + 60, true},
      {"mail-a-minute-short-of-a-day", Kind::Folder, day - 60, false},
      {"mail-an-hour", Kind::Folder, 60 * 60, false},
      {"download-two-days", Kind::Folder, 2 * day, false},
      {"mail-file-two-days", Kind::File, 2 * day, true},
      {"mail-link-two-days", Kind::Link, 2 * day, true},
      {"mail-link-an-hour", Kind::Link, 60 * 60, false},
  };
  for (const auto& c : cases) {
    const std::string path = tmp + "/" + c.name;
    if (c.kind == Kind::Folder) {
      fs::create_directories(path);
      std::ofstream(path + "/photo.jpg") << "jpeg";
    } else if (c.kind == Kind::File) {
      std::ofstream(path) << "kept";
    } else {
      // Each link points into a directory outside tmp/, which holds a file that must survive a
      // removal.
      fs::create_directory_symlink(outside.path(), path);
    }
    age(path, c.age);
  }
  std::ofstream(outside.file("theirs")) << "not ours";

  vxtest::DesktopStandIns desktop;
  vxtest::PathWith path(desktop.folder());
  ASSERT_TRUE(MailProgram::handOver({"Vexlo", "Look", {"friend@example.com"}, {}, {}, {}}, nullptr));
  // The hand-off has called xdg-email once; it removes old copies first, so the removal has run by
  // then.
  ASSERT_TRUE(desktop.waitForCalls("xdg-email", 1));
  // symlink_status looks at the link itself, so a kept link counts as present and a removed one as
  // gone, whatever its target.
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(fs::symlink_status(tmp + "/" + c.name)), c.removed) << c.name;
  EXPECT_TRUE(fs::exists(outside.file("theirs"))) << "a link was followed";
}

}  // namespace
