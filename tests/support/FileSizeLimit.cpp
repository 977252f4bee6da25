/*
 * Sets SIGXFSZ to ignored and lowers the soft RLIMIT_FSIZE to `bytes`, keeping both previous
 * settings so the destructor can restore the limit and then the signal action.
 */
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

namespace vxtest {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &previousAction_), 0);
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &previous_), 0);
  struct rlimit capped = previous_;
  capped.rlim_cur = static_cast<rlim_t>(bytes);
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0) << "cannot cap the file size";
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  sigaction(SIGXFSZ, &previousAction_, nullptr);
}

}  // namespace vxtest
