/*
 * Decides from the effective user id and the bounding set whether a test must run again under
 * fewer rights. It does that rerun by starting setpriv on this same test binary through TestChild,
 * filtered to the running test.
 */
#include "support/OtherUser.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "support/TestChild.h"

namespace vxtest {

std::string otherUsersFolder(const std::string& path, mode_t mode) {
  // Without root, chown to another user would fail, so "/", owned by root, serves as the other
  // user's folder.
  if (::geteuid() != 0) return "/";
  EXPECT_EQ(::mkdir(path.c_str(), mode), 0) << path;
  // chmod follows mkdir because mkdir's mode is reduced by the umask.
  EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
  EXPECT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
  return path;
}

bool needsOtherUser() { return ::geteuid() == 0; }

// A result of 1 means CAP_DAC_OVERRIDE is still in the bounding set; runWithoutPowerOverModes
// removes it, so inside that rerun this is false and the test does not start itself again.
bool overridesModes() { return ::geteuid() == 0 && ::prctl(PR_CAPBSET_READ, CAP_DAC_OVERRIDE) == 1; }

namespace {

// Runs the running test again, alone, in this test program behind `limits`
// (setpriv's options), its output passed through under `as`.
void runAgain(const std::vector<std::string>& limits, const std::string& as) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  ASSERT_NE(test, nullptr);
  char self[PATH_MAX] = {};
  // One byte is kept back because readlink writes no terminating zero; the zeroed array supplies
  // it.
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::vector<std::string> argv{"setpriv"};
  argv.insert(argv.end(), limits.begin(), limits.end());
  argv.insert(argv.end(), {self, "--gtest_filter=" + name});
  const auto end = TestChild::startProgram(argv).wait("the test " + as);
  std::printf("---- %s %s ----\n%s---- end ----\n", name.c_str(), as.c_str(), end.output.c_str());
  EXPECT_TRUE(end.passed()) << "the test failed " << as << " (its output is above): exit status " << end.exitCode
                            << ", signal " << end.signal;
  // A skipped test or a filter that matched nothing still exits with status zero, so the passed
  // count must appear in the output.
  EXPECT_NE(end.output.find("[  PASSED  ] 1 test."), std::string::npos) << "the test did not run " << as;
}

}  // namespace

void runAsOtherUser() {
  runAgain({"--reuid=" + std::to_string(kOtherUser), "--regid=" + std::to_string(kOtherUser), "--clear-groups"},
           "as user " + std::to_string(kOtherUser));
}

void runWithoutPowerOverModes() {
  runAgain({"--bounding-set", "-dac_override,-dac_read_search"}, "as the superuser without its power over modes");
}

}  // namespace vxtest
