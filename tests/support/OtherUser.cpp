#include "support/OtherUser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "support/TestChild.h"

namespace vxtest {

std::string otherUsersFolder(const std::string& path, mode_t mode) {
  if (::geteuid() != 0) return "/";
  EXPECT_EQ(::mkdir(path.c_str(), mode), 0) << path;
  EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
  EXPECT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
  return path;
}

bool needsOtherUser() { return ::geteuid() == 0; }

void runAsOtherUser() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  ASSERT_NE(test, nullptr);
  char self[PATH_MAX] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  const auto end = TestChild::startProgram({"setpriv", "--reuid=" + std::to_string(kOtherUser),
                                            "--regid=" + std::to_string(kOtherUser), "--clear-groups", self,
                                            "--gtest_filter=" + name})
                       .wait("the test as another user");
  std::printf("---- %s as user %d ----\n%s---- end ----\n", name.c_str(), int(kOtherUser), end.output.c_str());
  EXPECT_TRUE(end.passed()) << "the test failed as another user (its output is above): exit status "
                            << end.exitCode << ", signal " << end.signal;
  EXPECT_NE(end.output.find("[  PASSED  ] 1 test."), std::string::npos) << "the test did not run as another user";
}

}  // namespace vxtest
