#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/store/AtomicFile.h"
#include "platform/store/ContainedPath.h"
#include "support/TestEnvironment.h"

namespace {

TEST(ContainedPath, HostilePathsAreRefusedByTheirText) {
  struct Case {
    std::string path;
    bool contained;
  };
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
  for (const char* name : {"", ".", "..", "a/b", "/x", "pack/"}) EXPECT_FALSE(plat::isPlainFileName(name)) << name;
}

TEST(ContainedPath, LinksOnTheWayAreFollowed) {
  vxtest::TestEnvironment env;
  namespace fs = std::filesystem;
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
  EXPECT_TRUE(plat::staysInsideFolder(top + "/missing", "pack/pose.pgp")) << "no folder, no links";
  EXPECT_FALSE(plat::staysInsideFolder(folder, "out/pose.pgp"));
  EXPECT_FALSE(plat::staysInsideFolder(folder, "out"));
  EXPECT_FALSE(plat::staysInsideFolder(folder, "pack/secret")) << "a dangling link pointing outside";
  EXPECT_FALSE(plat::staysInsideFolder(folder, "out/back/pose.pgp")) << "out and back in again";
  EXPECT_FALSE(plat::staysInsideFolder(folder, "../outside/x"));
}

}  // namespace
