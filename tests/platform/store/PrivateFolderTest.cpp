/*
 * Tests the private-folder checks. makePrivateFolder either accepts what stands at a place or
 * refuses it without changes. privateFolderProblem gives a reason string that names the place.
 * openPrivateFolder, in Look mode, accepts a folder others may read but not write, and returns a
 * descriptor for the same folder it checked. In each case the folder's mode is kept as found, and
 * nothing is created through a link.
 */
#include "platform/store/PrivateFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/store/AtomicFile.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

unsigned modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// What stands at the folder's place decides; whatever was put there first
// by someone else is refused as it is, never made private after the fact.
TEST(PrivateFolder, OnlyARealFolderOfTheUserClosedToOthersIsTaken) {
  // owner is the uid the folder is checked against. Passing me + 1 makes a folder the user really
  // owns count as another user's.
  struct Case {
    const char* what;
    std::function<void(const std::string& place, const std::string& elsewhere)> prepare;
    uid_t owner;
    const char* problem;  // "" when taken
  };
  const uid_t me = ::getuid();
  const Case cases[] = {
      {"nothing there yet", [](auto&, auto&) {}, me, ""},
      {"a private folder", [](auto& p, auto&) { ::mkdir(p.c_str(), 0700); }, me, ""},
      {"open to the group and others", [](auto& p, auto&) {
         ::mkdir(p.c_str(), 0700);
         ::chmod(p.c_str(), 0755);
       }, me,
       "lets other users in (mode 755)"},
      {"writable by all", [](auto& p, auto&) {
         ::mkdir(p.c_str(), 0700);
         ::chmod(p.c_str(), 0777);
       }, me,
       "lets other users in (mode 777)"},
      {"another user's", [](auto& p, auto&) { ::mkdir(p.c_str(), 0700); }, me + 1, "belongs to another user"},
      {"a link to a private folder", [](auto& p, auto& e) { fs::create_directory_symlink(e, p); }, me,
       "is not a folder"},
      {"a dangling link", [](auto& p, auto& e) { fs::create_symlink(e + "/gone", p); }, me, "is not a folder"},
      {"a file", [](auto& p, auto&) { (void)plat::writeFileAtomically(p, "x"); }, me, "is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::TempDir dir;
    const std::string place = dir.file("cache"), elsewhere = dir.file("elsewhere");
    // A private, empty folder that the link cases point at. Afterwards it must still be empty and
    // 0700.
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    c.prepare(place, elsewhere);
    const auto made = plat::makePrivateFolder(place, c.owner);
    // Runs the check against the same place after makePrivateFolder, so an accepted case must
    // report no problem even once the folder exists.
    const std::string problem = plat::privateFolderProblem(place, c.owner);
    if (*c.problem == '\0') {
      EXPECT_TRUE(made.ok()) << made.error().localizedDescription();
      EXPECT_EQ(problem, "");
      EXPECT_EQ(modeOf(place), 0700u);
    } else {
      ASSERT_FALSE(made.ok());
      EXPECT_EQ(made.error().domain(), plat::kPrivateFolderErrorDomain);
      EXPECT_NE(made.error().localizedDescription().find(c.problem), std::string::npos)
          << made.error().localizedDescription();
      EXPECT_NE(problem.find(place), std::string::npos) << "the reason names the folder: " << problem;
    }
    // A link at the place, even one leading to a private folder, must never be followed to create
    // anything.
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing is made through a link";
    EXPECT_EQ(modeOf(elsewhere), 0700u);
  }
}

// A folder the program is given (the data root, the runtime folder) may let
// others look in; never write in it, nor be another's or a link.
TEST(PrivateFolder, AGivenFolderMayLetOthersLookButNotWrite) {
  // In Look mode, read or search bits for group and others (0755, 0751) are accepted. Any write
  // bit is refused. 01777 is reported as "777", without the sticky bit.
  const struct {
    mode_t mode;
    const char* problem;  // "" when taken
  } cases[] = {
      {0700, ""},
      {0755, ""},
      {0751, ""},
      {0775, "lets other users write in it (mode 775)"},
      {0757, "lets other users write in it (mode 757)"},
      {01777, "lets other users write in it (mode 777)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    vxtest::TempDir dir;
    const std::string place = dir.file("given");
    ASSERT_EQ(::mkdir(place.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(place.c_str(), c.mode), 0);
    const auto opened = plat::openPrivateFolder(place, plat::OthersMay::Look);
    const std::string problem = plat::privateFolderProblem(place, plat::OthersMay::Look);
    EXPECT_EQ(opened.ok(), *c.problem == '\0');
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    if (opened) {
      // Comparing inode numbers shows the open descriptor refers to the folder that was checked at
      // that name.
      struct stat held {}, named {};
      ASSERT_EQ(::fstat(opened->get(), &held), 0);
      ASSERT_EQ(::stat(place.c_str(), &named), 0);
      EXPECT_EQ(held.st_ino, named.st_ino) << "the descriptor is the folder checked";
    }
    EXPECT_EQ(modeOf(place), unsigned(c.mode & 0777)) << "never repaired";
  }
}

TEST(PrivateFolder, AMissingParentIsAnError) {
  vxtest::TempDir dir;
  // Missing parent folders are not created along the way; the call fails instead.
  const auto made = plat::makePrivateFolder(dir.file("no/such/parent"));
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().localizedDescription().find("cannot be made"), std::string::npos);
}

}  // namespace
