#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/LogFile.h"
#include "support/TestEnvironment.h"

namespace {

std::string textOf(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each run writes a log of its own and keeps the one run before: the log
// of a run that failed is still there after the next start, and nothing
// is ever emptied.
TEST(LogFile, ANewRunKeepsTheRunBeforeAsDotOne) {
  vxtest::TempDir dir;
  const std::string path = dir.file("vexlo.log");
  const plat::Log::Sink previous = plat::Log::setSink(nullptr);
  for (const char* run : {"first run", "second run", "third run"}) {
    ASSERT_TRUE(plat::LogFile::redirectLog(plat::HeldPath(path)).ok());
    plat::Log::write(run);
  }
  plat::Log::setSink(previous);
  EXPECT_NE(textOf(path).find("third run"), std::string::npos);
  EXPECT_EQ(textOf(path).find("second run"), std::string::npos);
  EXPECT_NE(textOf(path + ".1").find("second run"), std::string::npos);
  EXPECT_EQ(textOf(path + ".1").find("first run"), std::string::npos);
}

}  // namespace
