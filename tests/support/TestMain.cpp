// The main of every test program. Death tests start the program again for
// their test (the "threadsafe" style) instead of forking it: a fork copies
// only the calling thread, and a lock another thread held at that moment
// stays held in the copy, which then hangs. A run the program started as a
// test's child (TestChild) runs that test alone and says whether it came to
// its part.
#include <gtest/gtest.h>

#include "support/TestChild.h"

int main(int argc, char** argv) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  vxtest::TestChild::takeOptions(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  vxtest::TestChild::listen();
  return vxtest::TestChild::finish(RUN_ALL_TESTS());
}
