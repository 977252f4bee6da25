// The fuzz stage's run of one target (scripts/fuzz-target), with stand-in
// targets: small shell programs that answer a run and a merge as a libFuzzer
// target does, printing what each case plants. No clang build is needed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using Outcome = vxtest::ShellRun;

// A hang guard well inside CTest's limit.
Outcome runTarget(const std::string& target, const std::string& seeds, const std::string& work) {
  const std::string command = "timeout -k 5 60 " + std::string(VX_SOURCE_DIR) + "/scripts/fuzz-target '" + target +
                              "' 1 '" + seeds + "' '" + work + "' 2>&1";
  return vxtest::runShell(command);
}

// A stand-in target named fuzz_standin in `folder` (outputs without single
// quotes). A run (its corpus
// folders last: new finds, then the seeds) writes one new input into the
// first, prints `runOutput` and exits with `runStatus`; a merge (-merge=1
// SEEDS FOUND) copies the finds into the seeds and prints `mergeOutput`.
std::string standIn(const std::string& folder, const std::string& runOutput, int runStatus,
                    const std::string& mergeOutput) {
  const std::string path = folder + "/fuzz_standin";
  std::ofstream(path) << "#!/bin/sh\n"
                      << "for last; do :; done\n"
                      << "if [ \"$1\" = -merge=1 ]; then\n"
                      << "  eval \"seeds=\\${$(($# - 1))}\"\n"
                      << "  cp \"$last\"/* \"$seeds\"/\n"
                      << "  printf '%s' '" << mergeOutput << "'\n"
                      << "  exit 0\n"
                      << "fi\n"
                      << "eval \"found=\\${$(($# - 1))}\"\n"
                      << "echo 'an input that reached new code' > \"$found/new-find\"\n"
                      << "printf '%s' '" << runOutput << "'\n"
                      << "exit " << runStatus << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// A sanitizer's report fails the run whatever the target's exit status, in
// the run or in the merge; so does a failing exit without one.
TEST(FuzzTarget, AnySanitizerReportOrFailingExitFailsTheRun) {
  struct Case {
    const char* what;
    std::string runOutput;
    int runStatus;
    std::string mergeOutput;
    bool passes;
    const char* said;
  };
  const Case cases[] = {
      {"a clean run", "Done 1000 runs in 1 second(s)\n", 0, "MERGE-OUTER: 1 new files\n", true, "ok"},
      {"undefined behaviour, exit 0",
       "src/a.cpp:3:5: runtime error: load of value 7, which is not a valid value for type E\n"
       "SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior src/a.cpp:3:5\n",
       0, "", false, "a sanitizer report"},
      {"a summary alone, exit 0", "SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior src/a.cpp:3:5\n", 0, "",
       false, "a sanitizer report"},
      {"an address error, exit 0", "==42==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\n", 0, "", false,
       "a sanitizer report"},
      {"a leak, exit 0", "==42==ERROR: LeakSanitizer: detected memory leaks\n", 0, "", false, "a sanitizer report"},
      {"a report in the merge", "Done\n", 0, "src/b.cpp:1:1: runtime error: shift exponent 40 is too large\n", false,
       "a sanitizer report"},
      {"a crash", "==42==ERROR: libFuzzer: deadly signal\n", 77, "", false, "exit status 77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::TempDir dir;
    const std::string seeds = dir.file("seeds"), work = dir.file("work");
    fs::create_directories(seeds);
    const Outcome out = runTarget(standIn(dir.path(), c.runOutput, c.runStatus, c.mergeOutput), seeds, work);
    EXPECT_EQ(out.status == 0, c.passes) << out.output;
    EXPECT_NE(out.output.find(c.said), std::string::npos) << out.output;
    if (!c.passes) {
      EXPECT_NE(out.output.find(c.runOutput + c.mergeOutput), std::string::npos) << "the log is shown";
    }
  }
}

// What a run finds is merged into the corpus in the repository, beside what
// was there, so the next run starts from it.
TEST(FuzzTarget, NewFindsJoinTheCorpus) {
  vxtest::TempDir dir;
  const std::string seeds = dir.file("seeds"), work = dir.file("work");
  fs::create_directories(seeds);
  std::ofstream(seeds + "/earlier-find") << "found before";
  const Outcome out = runTarget(standIn(dir.path(), "Done\n", 0, ""), seeds, work);
  ASSERT_EQ(out.status, 0) << out.output;
  EXPECT_TRUE(fs::exists(seeds + "/earlier-find"));
  EXPECT_TRUE(fs::exists(seeds + "/new-find"));
  EXPECT_NE(out.output.find("2 inputs in " + seeds), std::string::npos) << out.output;
}

}  // namespace
