#pragma once
// Caps the size of any regular file this process writes (RLIMIT_FSIZE) for
// the life of the object, so a write past the cap fails with EFBIG, as on a
// full disk or a quota, instead of raising SIGXFSZ. The cap is process-wide:
// hold it only around the write under test, or in a test's child (TestChild).

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace vxtest {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit previous_ {};
  struct sigaction previousAction_ {};
};

}  // namespace vxtest
