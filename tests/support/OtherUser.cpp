#include "support/OtherUser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/core/ChildProcess.h"
#include "platform/core/Descriptor.h"
#include "platform/store/AtomicFile.h"
#include "support/TestEnvironment.h"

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
  // The other user writes its output into a file this process opened; the
  // folder must let it through to make its own temporary folders.
  TempDir dir;
  const std::string outputPath = dir.file("output");
  plat::Descriptor output(::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_TRUE(output);
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  auto child = plat::ChildProcess::start({"setpriv", "--reuid=" + std::to_string(kOtherUser),
                                          "--regid=" + std::to_string(kOtherUser), "--clear-groups", self, filter},
                                         {output.get(), false});
  ASSERT_TRUE(child.ok()) << child.error().localizedDescription();
  const int status = child->wait();
  const auto printed = plat::readFile(outputPath);
  const std::string text = printed.ok() ? *printed : "";
  std::printf("---- %s as user %d ----\n%s---- end ----\n", filter.c_str() + 15, int(kOtherUser), text.c_str());
  EXPECT_EQ(status, 0) << "the test failed as another user";
  EXPECT_NE(text.find("[  PASSED  ] 1 test."), std::string::npos) << "the test did not run as another user";
}

}  // namespace vxtest
