#pragma once
// What a clean end of the program leaves, checked after it exited.

#include <string>

namespace e2e {

// Whether `err` holds a sanitizer's report (the address and leak checkers'
// "ERROR: ...Sanitizer", undefined behaviour's "runtime error").
bool hasSanitizerReport(const std::string& err);

// The data root is whole: the defaults file reads back (one that does not
// is set aside as "defaults.corrupt-...") and no temporary file of an
// atomic write is left anywhere below it. Reports through gtest.
void expectDataRootWhole(const std::string& root);

// The program's log (vexlo.log in the data root) says nothing ran on past
// the end: no work the shutdown order checks for still ran after its last
// step, and no connection's thread outlived the wait for it. Reports
// through gtest.
void expectNothingLeftRunning(const std::string& root);

}  // namespace e2e
