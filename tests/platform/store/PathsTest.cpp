#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/UserDefaults.h"
#include "support/TestEnvironment.h"

namespace {

TEST(Paths, FoldersLieUnderVexloHomeAndTmpIsPrivate) {
  vxtest::TestEnvironment env;
  EXPECT_EQ(plat::Paths::defaultRoot(), env.root());
  auto& p = plat::Paths::shared();
  EXPECT_EQ(p.caches(), env.root() + "/Caches");
  EXPECT_EQ(p.applicationSupport(), env.root() + "/Application Support");
  EXPECT_TRUE(plat::isDirectory(p.caches()));
  struct stat st{};
  ASSERT_EQ(stat(p.temporary().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700);
  std::string a = p.makeTemporaryDirectory("pose-");
  std::string b = p.makeTemporaryDirectory("pose-");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700);
  EXPECT_EQ(a.rfind(p.temporary() + "/pose-", 0), 0u);
  EXPECT_TRUE(plat::removeTree(a));
  EXPECT_FALSE(plat::fileExists(a));
  plat::UserDefaults::standard().setBool(true, "x");
  EXPECT_TRUE(plat::UserDefaults::standard().synchronize());
  EXPECT_TRUE(plat::fileExists(env.root() + "/defaults"));
}

TEST(Paths, XdgFallbackWhenVexloHomeIsUnset) {
  const char* old = getenv("VEXLO_HOME");
  std::string saved = old ? old : "";
  unsetenv("VEXLO_HOME");
  setenv("XDG_DATA_HOME", "/some/where", 1);
  EXPECT_EQ(plat::Paths::defaultRoot(), "/some/where/vexlo");
  unsetenv("XDG_DATA_HOME");
  if (old) setenv("VEXLO_HOME", saved.c_str(), 1);
}

}  // namespace
