/*
 * Checks that SecretStore keeps items by service and account in a file of mode 0600. A new store
 * opened on the same path reads back what the first one left. Removed items are gone, binary data
 * with a NUL byte is kept exactly, and accounts() lists only the accounts that remain for a
 * service.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/store/AtomicFile.h"
#include "platform/store/SecretStore.h"
#include "support/TestEnvironment.h"

namespace {

TEST(SecretStore, ItemsPersistInAPrivateFile) {
  vxtest::TempDir dir;
  std::string path = dir.file("secrets");
  {
    plat::SecretStore s(path);
    ASSERT_TRUE(s.set("dropbox", "user1", plat::Data(std::string("token-1"))).ok());
    ASSERT_TRUE(s.set("dropbox", "user2", plat::Data(std::string("token-2"))).ok());
    ASSERT_TRUE(s.set("tally", "firstRun", plat::Data(std::string("\x00\x01", 2))).ok());
    ASSERT_TRUE(s.remove("dropbox", "user1").ok());
  }
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  plat::SecretStore s(path);
  EXPECT_FALSE(s.get("dropbox", "user1"));
  EXPECT_EQ(s.get("dropbox", "user2")->str(), "token-2");
  EXPECT_EQ(s.get("tally", "firstRun")->bytes, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(s.accounts("dropbox"), (std::vector<std::string>{"user2"}));
  EXPECT_FALSE(s.get("nothing", "here"));
}

}  // namespace
