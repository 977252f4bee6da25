/*
 * Checks TallyUtil's static helpers: a checksum compared against zlib's crc32, version-string
 * parsing, processor-load arithmetic, log-level gating, the exception guard, file folders, device,
 * memory and disk figures read from this machine, MAC and text helpers, and debug counters. Many
 * helpers read process-wide state (the log level, the show-error switch, the counters and the MAC
 * switch in the settings singleton), so the fixture destructor restores all four after each case.
 * Figures that depend on the machine are either compared with the kernel's own numbers or checked
 * only for their range.
 */
#include "analytics/TallyUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <zlib.h>

#include <fstream>
#include <map>
#include <optional>

#include "analytics/TallyGlobalVariableStorage.h"
#include "analytics/TallyLimits.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "support/TestEnvironment.h"

namespace analytics {
namespace {

// Restores the client's process-wide state after each case.
class TallyUtilTest : public vxtest::VexloTest {
 protected:
  ~TallyUtilTest() override {
    TallyUtil::setLogLevel(TallyLimits::kDefaultLogLevel);
    TallyUtil::setShowErrorInLogEnabled(false);
    TallyUtil::resetCounters();
    TallyGlobalVariableStorage::cleanup();
  }
};

// Feeds the string's bytes to the pointer-and-length overload of dataChecksum.
uint32_t crc(const std::string& s) {
  return TallyUtil::dataChecksum(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST_F(TallyUtilTest, ChecksumMatchesTheStandardVectorsAndZlib) {
  // An empty input gives 0; the other three inputs are well-known CRC-32 check values.
  EXPECT_EQ(crc(""), 0u);
  EXPECT_EQ(crc("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc("a"), 0xE8B7BE43u);
  EXPECT_EQ(crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  Bytes all;
  // Fills 4096 bytes in a varied order, so that a wrong table entry would show up when the result
  // is compared with zlib's crc32 seeded with 0.
  for (int i = 0; i < 4096; ++i) all.push_back(static_cast<uint8_t>((i * 131 + 7) ^ (i >> 3)));
  EXPECT_EQ(TallyUtil::dataChecksum(all), static_cast<uint32_t>(crc32(0, all.data(), static_cast<uInt>(all.size()))));
}

TEST_F(TallyUtilTest, GeneratingTheTableTwiceSaysSoAtLevelThree) {
  TallyUtil::setLogLevel(3);
  plat::LogCapture log;
  // The second call finds the table already built, logs that at level 3, and leaves the table
  // unchanged, as the check value below confirms.
  TallyUtil::generateChecksumTable();
  TallyUtil::generateChecksumTable();
  EXPECT_TRUE(log.contains("TallySession: CRC table already generated"));
  EXPECT_EQ(crc("123456789"), 0xCBF43926u);
}

TEST_F(TallyUtilTest, VersionInteger) {
  // Each part after the major takes two decimal digits: "6.1.4" gives 6*10000 + 1*100 + 4 = 60104.
  // A missing third part counts as 0, the text after the numbers in "6.1.0-18-amd64" adds nothing,
  // and an empty string gives 0.
  const std::pair<const char*, int> cases[] = {
      {"7.1", 70100}, {"5.0.1", 50001}, {"6.1.4", 60104}, {"10.0", 100000}, {"6.1.0-18-amd64", 60100}, {"", 0}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(TallyUtil::systemVersionInteger(text), expected) << text;
  // The no-argument form is the same parser applied to this machine's systemVersion().
  EXPECT_EQ(TallyUtil::getSystemVersionAsAnInteger(), TallyUtil::systemVersionInteger(TallyUtil::systemVersion()));
}

TEST_F(TallyUtilTest, ProcessorLoadAddsTheBusyThreads) {
  // Each pair is a thread's usage and an idle flag. Flagged threads are skipped and the rest are
  // summed in tenths of a percent: 500 + 250 gives 75, and two busy threads can pass 100, as the
  // third case shows with 150.
  EXPECT_FLOAT_EQ(TallyUtil::processorLoadOf({{500, false}, {250, false}}), 75.0f);
  EXPECT_FLOAT_EQ(TallyUtil::processorLoadOf({{500, false}, {900, true}}), 50.0f);
  EXPECT_FLOAT_EQ(TallyUtil::processorLoadOf({{800, false}, {700, false}}), 150.0f);
  float live = TallyUtil::processorLoad();
  EXPECT_GE(live, 0.0f);
}

TEST_F(TallyUtilTest, LogLevelsPrintAtTheirLevelAndLevelThreeOnlyAtThree) {
  struct Case {
    int current;
    bool one, two, three;
  };
  // Levels 1 and 2 print whenever the current level is at least theirs, but level 3 prints only at
  // exactly 3, so level 4 shows 1 and 2 and hides 3.
  const Case cases[] = {{0, false, false, false}, {1, true, false, false}, {2, true, true, false},
                        {3, true, true, true}, {4, true, true, false}};
  for (const auto& c : cases) {
    TallyUtil::setLogLevel(c.current);
    EXPECT_EQ(TallyUtil::shouldLog(1), c.one) << c.current;
    EXPECT_EQ(TallyUtil::shouldLog(2), c.two) << c.current;
    EXPECT_EQ(TallyUtil::shouldLog(3), c.three) << c.current;
  }
}

TEST_F(TallyUtilTest, TheGuardPrintsOnlyWhenAskedAndNeverRethrows) {
  plat::LogCapture log;
  TallyUtil::setLogLevel(2);
  TallyUtil::handleException(plat::Exception("NSRangeException", "index 3"));
  // At level 2 nothing is printed until the show-error switch is turned on.
  EXPECT_TRUE(log.lines().empty());
  TallyUtil::setShowErrorInLogEnabled(true);
  TallyUtil::handleException(plat::Exception("NSRangeException", "index 3"));
  EXPECT_TRUE(log.contains("Tally: Caught Exception in Tally Analytics Code"));
  EXPECT_TRUE(log.contains("Tally: Name:NSRangeException Reason:index 3"));
  // A plat::Error is printed as its code and domain instead of a name and reason.
  TallyUtil::handleException(plat::Error("Domain", 7));
  EXPECT_TRUE(log.contains("Tally: Code:7 Domain:Domain"));
  try {
    // An exception_ptr to a non-exception type must be handled without being rethrown; the case
    // passes simply by reaching the next line.
    throw 42;
  } catch (...) {
    TallyUtil::handleException(std::current_exception());
  }
  TallyUtil::setLogLevel(1);
  log.clear();
  // At level 1 the guard stays quiet even with the switch on, so printing needs both the switch
  // and a level of at least 2.
  TallyUtil::handleException(std::runtime_error("quiet"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(TallyUtilTest, FilesFolderLiesUnderApplicationSupport) {
  std::string dir = TallyUtil::filePathDirectory();
  // The current folder sits under Application Support and the old one under Library, both below
  // env.root(), and each is expected to exist as a directory once its path has been asked for.
  EXPECT_EQ(dir, env.root() + "/Application Support/TallyFiles");
  EXPECT_TRUE(plat::isDirectory(dir));
  EXPECT_EQ(TallyUtil::oldFilePathDirectoryUptilAgentVersion109(), env.root() + "/Library/TallyFiles");
  EXPECT_TRUE(plat::isDirectory(env.root() + "/Library/TallyFiles"));
}

TEST_F(TallyUtilTest, DeviceFactsComeFromThisMachine) {
  EXPECT_FALSE(TallyUtil::devicePlatform().empty());
  EXPECT_FALSE(TallyUtil::systemVersion().empty());
  EXPECT_FALSE(TallyUtil::isIPad());
  uint64_t size = TallyUtil::getDiskSize();
  EXPECT_GT(size, 0u);
  EXPECT_LE(TallyUtil::getFreeDiskspace(), size);
  EXPECT_GT(TallyUtil::lastBootTime(), 1000000000);
  uint64_t total = TallyUtil::wiredMemory() + TallyUtil::activeMemory() + TallyUtil::inactiveMemory() +
                   TallyUtil::freeMemory();
  EXPECT_GT(total, 0u);
  // The battery state ranges from 0 to 3; with state 0 the level is reported as -100.
  int state = TallyUtil::getBatteryState();
  EXPECT_TRUE(state >= 0 && state <= 3);
  if (state == 0) {
    EXPECT_EQ(TallyUtil::getBatteryLevel(), -100.0f);
  }
}

// The figures are this machine's, as the kernel gives them; the next test
// checks figures past 4 GiB on any machine.
TEST_F(TallyUtilTest, MemoryAndDiskFiguresAreSixtyFourBit) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  std::map<std::string, uint64_t> kernel;
  // Each line holds a key with its colon, a kiB count and a unit; ignore() skips the unit to the
  // end of the line, and the count is stored in bytes.
  while (meminfo >> key >> kib) {
    kernel[key] = kib * 1024;
    meminfo.ignore(64, '\n');
  }
  // The machine moves on between two reads; a wrapped figure would be off by 4 GiB.
  const double slack = 512.0 * 1024 * 1024;
  EXPECT_NEAR(double(TallyUtil::freeMemory()), double(kernel["MemFree:"]), slack);
  EXPECT_NEAR(double(TallyUtil::activeMemory()), double(kernel["Active:"]), slack);
  EXPECT_NEAR(double(TallyUtil::inactiveMemory()), double(kernel["Inactive:"]), slack);
  struct statvfs st {};
  ASSERT_EQ(statvfs(plat::Paths::shared().documents().c_str(), &st), 0);
  // Block count and fragment size are both widened to 64 bits before they are multiplied, so disks
  // larger than 4 GiB report their full size.
  EXPECT_EQ(TallyUtil::getDiskSize(), uint64_t(st.f_blocks) * uint64_t(st.f_frsize));
}

// The kernel counts memory in kiB; in bytes a figure of 4 GiB or more must
// keep every byte, whatever memory this machine has.
TEST_F(TallyUtilTest, MeminfoFiguresOfFourGibibytesAndMoreKeepEveryByte) {
  const std::string meminfo =
      "MemTotal:       33554432 kB\n"
      "MemFree:         4194304 kB\n"
      "Active(anon):          7 kB\n"
      "Active:          6291457 kB\n"
      "Inactive:            512 kB\n"
      "Unevictable:     garbage kB\n";
  const struct Case {
    const char* key;
    std::optional<uint64_t> bytes;
  } cases[] = {
      {"MemTotal", uint64_t(32) << 30},
      {"MemFree", uint64_t(4) << 30},
      {"Active", (uint64_t(6) << 30) + 1024},
      {"Active(anon)", 7 * 1024},
      {"Inactive", 512 * 1024},
      {"Unevictable", std::nullopt},
      {"SwapFree", std::nullopt},
  };
  // Keys are given without the colon and must match a whole key, so "Active" picks 6291457 kB (6
  // GiB plus 1024 bytes), not Active(anon). A non-numeric value or a missing key gives nullopt.
  for (const Case& c : cases) EXPECT_EQ(TallyUtil::meminfoFigure(meminfo, c.key), c.bytes) << c.key;
}

TEST_F(TallyUtilTest, MacTextAndTheMacSwitch) {
  // Bytes are printed as uppercase two-digit hex joined by colons, 6 × 2 + 5 = 17 characters,
  // which is the length checked on the live MAC below.
  EXPECT_EQ(TallyUtil::macText(Bytes{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe}), "00:1A:2B:3C:4D:FE");
  TallyGlobalVariableStorage::sharedInstance().setMacAddressEnabled(false);
  EXPECT_FALSE(TallyUtil::MACString().has_value());
  TallyGlobalVariableStorage::sharedInstance().setMacAddressEnabled(true);
  if (auto mac = TallyUtil::MACString()) {
    EXPECT_EQ(mac->size(), 17u);
  }
  // Neither stored identifier is present in this test environment.
  EXPECT_FALSE(TallyUtil::getTallyId().has_value());
  EXPECT_FALSE(TallyUtil::getIdentifierForVendor().has_value());
}

TEST_F(TallyUtilTest, TextHelpers) {
  EXPECT_EQ(TallyUtil::getOrientationStrFromInterfaceOrientation(4), "landscapeLeft");
  EXPECT_FALSE(TallyUtil::getOrientationStrFromInterfaceOrientation(5).has_value());

  std::string header;
  std::optional<std::map<std::string, std::string>> pairs;
  // The part before "?" becomes the header; each "&"-separated item is split at "=", and an item
  // with no "=", such as c, still gets a key.
  TallyUtil::createParamKeysDictFromUrlParams("http://h/p?a=1&b=2&c", header, pairs);
  EXPECT_EQ(header, "http://h/p");
  ASSERT_TRUE(pairs.has_value());
  EXPECT_EQ((*pairs)["a"], "1");
  EXPECT_EQ((*pairs)["b"], "2");
  EXPECT_EQ(pairs->count("c"), 1u);
  TallyUtil::createParamKeysDictFromUrlParams("no-query", header, pairs);
  EXPECT_EQ(header, "no-query");
  // With no query, the pairs are reset to empty instead of being left over from the previous call.
  EXPECT_FALSE(pairs.has_value());

  Bytes hay{1, 2, 3, 2, 3};
  // Range is a location and a length, so {2, 3} is first found at index 1 with length 2. A needle
  // that is not found, an empty needle and a needle longer than the data all give {0, 0}.
  EXPECT_EQ(TallyUtil::tallyRangeOfData(Bytes{2, 3}, hay), (TallyUtil::Range{1, 2}));
  EXPECT_EQ(TallyUtil::tallyRangeOfData(Bytes{4}, hay), (TallyUtil::Range{0, 0}));
  EXPECT_EQ(TallyUtil::tallyRangeOfData(Bytes{}, hay), (TallyUtil::Range{0, 0}));
  EXPECT_EQ(TallyUtil::tallyRangeOfData(Bytes{1, 2, 3, 2, 3, 4}, hay), (TallyUtil::Range{0, 0}));
  const uint8_t raw[] = {0x0a, 0xff};
  // Each byte becomes two lowercase hex digits, keeping the leading zero of 0x0a.
  EXPECT_EQ(TallyUtil::hashDataToHexString(raw, 2), "0aff");
  EXPECT_FALSE(TallyUtil::preferredLanguage().empty());
}

TEST_F(TallyUtilTest, CountersMoveOnlyAtLevelTwoAndAbove) {
  // Below level 2 the counters do not move; at level 2 and above, the two-argument increment
  // stores its count under name_location_suffix.
  TallyUtil::incrementCounter("x");
  EXPECT_TRUE(TallyUtil::counters().empty());
  TallyUtil::setLogLevel(2);
  TallyUtil::incrementCounter("x");
  TallyUtil::incrementCounter("x");
  TallyUtil::decrementCounter("y");
  TallyUtil::incrementCounter("z", "send");
  auto c = TallyUtil::counters();
  EXPECT_EQ(c["x"], 2);
  EXPECT_EQ(c["y"], -1);
  EXPECT_EQ(c["z_location_send"], 1);
  plat::LogCapture log;
  TallyUtil::printCounters();
  EXPECT_TRUE(log.contains("=========== Printing All Counters [name, value] ==========="));
}

}  // namespace
}  // namespace analytics
