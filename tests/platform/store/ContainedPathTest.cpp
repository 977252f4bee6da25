/*
 * Tests two containment checks for paths under a store folder. The text-only checks judge a
 * relative path or file name by its characters alone. staysInsideFolder also follows symbolic
 * links along the path and refuses any route that leaves the folder. The last test builds a folder
 * deeper than PATH_MAX using only descriptors and names it through /proc/self/fd.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/Descriptor.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/ContainedPath.h"
#include "support/TestEnvironment.h"

namespace {

TEST(ContainedPath, HostilePathsAreRefusedByTheirText) {
  struct Case {
    std::string path;
    bool contained;
  };
  // ".." is refused only as a whole component, so "a..b" passes. Empty, absolute and escaping
  // paths are refused, and so is "pack/..", which lands on the folder itself. The explicit length
  // 9 keeps the embedded NUL.
  const Case cases[] = {
      {"pose.pgp", true},
      {"pack/cards/pose.pgp", true},
      {"pack/", true},
      {"./pose.pgp", true},
      {"a..b/..c/c..", true},
      {"", false},
      {"/etc/passwd", false},
      {"..", false},
      {"../pose.pgp", false},
      {"pack/../../pose.pgp", false},
      {"pack/..", false},
      {"pack//../x", false},
      {std::string("pose\0.pgp", 9), false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::isContainedRelativePath(c.path), c.contained) << c.path;

  EXPECT_TRUE(plat::isPlainFileName("pose.pgp"));
  // A plain name is non-empty, has no slash, and is neither "." nor "..".
  for (const char* name : {"", ".", "..", "a/b", "/x", "pack/"}) EXPECT_FALSE(plat::isPlainFileName(name)) << name;
}

TEST(ContainedPath, LinksOnTheWayAreFollowed) {
  vxtest::TestEnvironment env;
  namespace fs = std::filesystem;
  // Layout: store/out links to outside, store/alias links to store/pack, and outside/back links to
  // store/pack. store/pack/secret points to outside/secret, which is never created, so that link
  // dangles.
  const std::string top = env.root() + "/contained";
  const std::string folder = top + "/store";
  const std::string outside = top + "/outside";
  ASSERT_TRUE(plat::makeDirectories(folder + "/pack"));
  ASSERT_TRUE(plat::makeDirectories(outside));
  fs::create_directory_symlink(outside, folder + "/out");
  fs::create_symlink(outside + "/secret", folder + "/pack/secret");
  fs::create_directory_symlink(folder + "/pack", folder + "/alias");
  fs::create_directory_symlink(folder + "/pack", outside + "/back");

  EXPECT_TRUE(plat::staysInsideFolder(folder, "pack/pose.pgp")) << "a file about to be written";
  EXPECT_TRUE(plat::staysInsideFolder(folder, "alias/pose.pgp")) << "a link that stays inside";
  // With no folder on disk there are no links to follow, so only the text is judged.
  EXPECT_TRUE(plat::staysInsideFolder(top + "/missing", "pack/pose.pgp")) << "no folder, no links";
  EXPECT_FALSE(plat::staysInsideFolder(folder, "out/pose.pgp"));
  EXPECT_FALSE(plat::staysInsideFolder(folder, "out"));
  EXPECT_FALSE(plat::staysInsideFolder(folder, "pack/secret")) << "a dangling link pointing outside";
  // The route ends inside the folder but passes through outside, so it is still refused.
  EXPECT_FALSE(plat::staysInsideFolder(folder, "out/back/pose.pgp")) << "out and back in again";
  EXPECT_FALSE(plat::staysInsideFolder(folder, "../outside/x"));
}

// A folder whose real path is past PATH_MAX, reached through a descriptor as
// the held data root is: where a link leads cannot be compared with it, so
// no link is taken there, while plain entries still are.
TEST(ContainedPath, AFolderPastPathMaxTakesNoLink) {
  vxtest::TempDir dir;
  const std::string outside = dir.file("outside");
  ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
  // An O_PATH descriptor lets the loop go one level deeper with mkdirat and openat, so no long
  // path string is ever built.
  plat::Descriptor held(::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(held);
  const std::string name(250, 'd');
  // Each level adds 251 characters (a 250-character name plus a slash), and levels are added until
  // the length reaches 4200.
  for (size_t length = dir.path().size(); length < 4200; length += name.size() + 1) {
    ASSERT_EQ(::mkdirat(held.get(), name.c_str(), 0700), 0);
    plat::Descriptor below(::openat(held.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(below);
    held = std::move(below);
  }
  // This name works only while held stays open.
  const std::string folder = "/proc/self/fd/" + std::to_string(held.get());
  ASSERT_EQ(::mkdirat(held.get(), "pack", 0700), 0);
  ASSERT_EQ(::symlinkat(outside.c_str(), held.get(), "out"), 0);
  // This relative link resolves inside the folder, yet it must still be refused, because where it
  // leads cannot be compared with a path this long.
  ASSERT_EQ(::symlinkat("pack", held.get(), "alias"), 0);

  EXPECT_TRUE(plat::staysInsideFolder(folder, "pack/pose.pgp"));
  // "new" does not exist; plain missing entries are still accepted.
  EXPECT_TRUE(plat::staysInsideFolder(folder, "new/pose.pgp"));
  EXPECT_FALSE(plat::staysInsideFolder(folder, "out/pose.pgp")) << "a link out";
  EXPECT_FALSE(plat::staysInsideFolder(folder, "alias/pose.pgp")) << "no link is taken where none can be judged";
}

}  // namespace
