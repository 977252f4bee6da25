#pragma once
// Memory tests: runs `work` in a child (the test program started again for
// the running test, see TestChild) whose address space may grow by at most
// `extraBytes` over what it holds when the work begins (RLIMIT_AS). Passes
// when the child's `work` returned true and its test passed; an allocation
// over the budget fails in the child (the sanitizer's allocator ends it)
// and shows here as a failure with the child's report, never as a crash of
// the test program.
//
// The child runs the test from its start again, and the calls of one test
// are numbered in the order they come: it does the work of its own call
// and passes over the others, which must therefore come in the same order
// in every run (a fixed table of cases, say).

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

namespace vxtest {

// The process's address space now, in bytes (VmSize of /proc/self/status).
size_t addressSpaceInUse();

::testing::AssertionResult runWithinAddressSpace(size_t extraBytes, const std::function<bool()>& work);

}  // namespace vxtest
