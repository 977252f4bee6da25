/*
 * Tests the reply-body holder in its two modes: kept in memory up to a byte limit, or written to a
 * file path with the same limit. Each reply starts with begin, optionally given the announced
 * length that progress divides by. Bytes then arrive through append, and any append that would
 * pass the limit fails and sets a UrlErrorDomain error. After a failure every later append fails
 * until the next begin. In file mode, begin empties or creates the file, and close, discard or the
 * next begin end that reply.
 */
#include "platform/net/UrlReplyBody.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/net/UrlConnection.h"
#include "support/TestEnvironment.h"

using plat::UrlReplyBody;

namespace {

// Reads the file as raw bytes, so the checks compare exactly what the body wrote to disk.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(UrlReplyBody, MemoryKeepsUpToItsLimitAndNothingPastIt) {
  UrlReplyBody body(10);
  ASSERT_TRUE(body.begin(20));
  EXPECT_TRUE(body.append("12345"));
  // 5 bytes of the 20 announced to begin give 5 / 20 = 0.25.
  EXPECT_DOUBLE_EQ(body.progress(), 0.25);
  EXPECT_TRUE(body.append("67890"));  // exactly the limit
  EXPECT_EQ(body.data(), "1234567890");
  // A single byte past 10 overflows, so this append fails and the kept data is dropped.
  EXPECT_FALSE(body.append("x"));
  EXPECT_TRUE(body.exceededLimit());
  EXPECT_EQ(body.error().domain(), plat::kUrlErrorDomain);
  EXPECT_EQ(body.error().code(), plat::UrlErrorDataLengthExceedsMaximum);
  EXPECT_TRUE(body.data().empty()) << "a body past its limit keeps nothing";
  EXPECT_FALSE(body.append("")) << "once failed, it stays failed";
  // Only the 10 accepted bytes count; the refused "x" and the empty append add nothing.
  EXPECT_EQ(body.bytesReceived(), 10u);
  // A new reply (after a redirect) starts afresh.
  ASSERT_TRUE(body.begin());
  EXPECT_FALSE(body.failed());
  EXPECT_TRUE(body.append("ok"));
  EXPECT_EQ(body.takeData(), "ok");
  // Two bytes were received, but begin() without a length leaves nothing to divide by, so progress
  // stays 0.
  EXPECT_DOUBLE_EQ(body.progress(), 0.0) << "no length announced";
  EXPECT_EQ(UrlReplyBody().limit(), plat::UrlConnection::kDefaultReplyLimit);
}

TEST(UrlReplyBody, FileIsPrivateEmptiedOnEachReplyAndBounded) {
  vxtest::TempDir dir;
  const std::string path = dir.path() + "/reply";
  {
    std::ofstream old(path);
    old << "an older and longer content";
  }
  ::chmod(path.c_str(), 0644);
  auto body = UrlReplyBody::inFile(path, 6);
  // Begin truncates the longer older content, so the file holds only "abc" afterwards.
  ASSERT_TRUE(body.begin());
  EXPECT_TRUE(body.append("abc"));
  EXPECT_TRUE(body.data().empty());
  EXPECT_EQ(slurp(path), "abc");
  // 3 bytes already written plus 4 more make 7, one past the limit of 6.
  EXPECT_FALSE(body.append("defg"));
  EXPECT_TRUE(body.exceededLimit());
  body.close();
  // A fresh begin after the overflow empties the file again, so "new" replaces "abc".
  ASSERT_TRUE(body.begin());
  EXPECT_TRUE(body.append("new"));
  body.close();
  EXPECT_EQ(slurp(path), "new");
  ::unlink(path.c_str());
  // With the file unlinked, begin must create it itself, and that new file's mode is checked next.
  ASSERT_TRUE(body.begin());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the permission bits are compared: read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  body.discard();
  EXPECT_NE(::access(path.c_str(), F_OK), 0) << "discard removes the file";
}

TEST(UrlReplyBody, FileErrorsAreReported) {
  vxtest::TempDir dir;
  // A link left at the path is not written through.
  const std::string target = dir.path() + "/target", link = dir.path() + "/link";
  { std::ofstream(target) << "keep"; }
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  auto linked = UrlReplyBody::inFile(link);
  // Begin refuses a symlink at the path instead of following it, so the target keeps "keep".
  EXPECT_FALSE(linked.begin());
  EXPECT_EQ(linked.error().code(), plat::UrlErrorCannotCreateFile);
  EXPECT_EQ(slurp(target), "keep");
  auto missing = UrlReplyBody::inFile(dir.path() + "/no/such/folder/reply");
  EXPECT_FALSE(missing.begin());
  // An append after a failed begin fails as well, and the begin's error is the one reported.
  EXPECT_FALSE(missing.append("x"));
  EXPECT_EQ(missing.error().code(), plat::UrlErrorCannotCreateFile);
  // /dev/full opens normally but fails every write, so only append reports an error.
  auto full = UrlReplyBody::inFile("/dev/full");
  ASSERT_TRUE(full.begin());
  EXPECT_FALSE(full.append("x"));
  EXPECT_EQ(full.error().code(), plat::UrlErrorCannotWriteToFile);
}

}  // namespace
