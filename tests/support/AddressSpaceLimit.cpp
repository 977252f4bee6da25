#include "support/AddressSpaceLimit.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

#include "support/TestChild.h"

namespace vxtest {

size_t addressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmSize:") {
      size_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  return 0;
}

// Only the soft limit is lowered, so that the child puts it back after the
// work and ends its test as any run does.
::testing::AssertionResult runWithinAddressSpace(size_t extraBytes, const std::function<bool()>& work) {
  const std::string role = TestChild::numbered("address space");
  if (TestChild::is(role)) {
    rlimit before{};
    if (getrlimit(RLIMIT_AS, &before) != 0) return ::testing::AssertionFailure() << "cannot read RLIMIT_AS";
    rlimit bound = before;
    bound.rlim_cur = static_cast<rlim_t>(addressSpaceInUse() + extraBytes);
    if (setrlimit(RLIMIT_AS, &bound) != 0) return ::testing::AssertionFailure() << "cannot lower RLIMIT_AS";
    bool ok = false;
    try {
      ok = work();
    } catch (...) {
      ok = false;
    }
    setrlimit(RLIMIT_AS, &before);
    if (!ok) return ::testing::AssertionFailure() << "the work failed within its address space budget";
    return ::testing::AssertionSuccess();
  }
  if (!TestChild::role().empty()) return ::testing::AssertionSuccess();  // another call's child
  TestChild child = TestChild::start(role);
  const TestChild::End end = child.wait("the work within an address space budget");
  if (end.passed()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the child doing the work within its address space budget " << end;
}

}  // namespace vxtest
