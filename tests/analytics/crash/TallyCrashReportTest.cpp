/*
 * Checks that TallyCrashReport::withData reads every section of the fixture's bytes, and that
 * broken input fails with a CrashReporterErrorDomain error carrying the text for its case. Each
 * failing case builds and changes its own fixture just before packing, so the packed pointers
 * belong to a fixture still alive. The last test loads crash files from the fuzz seeds and formats
 * them. It shows that operating system and architecture values outside their enums survive both
 * steps.
 */
#include "analytics/crash/TallyCrashReport.h"

#include <gtest/gtest.h>

#include <functional>

#include "CrashReportFixture.h"
#include "analytics/crash/TallyCrashReportTextFormatter.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"

namespace crash = analytics::crash;

namespace {

TEST(TallyCrashReport, DecodesEverySection) {
  crashtest::CrashReportFixture f;
  auto report = crash::TallyCrashReport::withData(f.bytes());
  ASSERT_TRUE(report) << report.error().localizedDescription();
  const auto& r = **report;
  EXPECT_EQ(r.systemInfo().operatingSystemBuild, "10B141");
  EXPECT_EQ(r.systemInfo().timestamp, 1700000000);
  ASSERT_TRUE(r.hasMachineInfo());
  EXPECT_EQ(r.machineInfo()->processorInfo->type, 0x1000007u);
  EXPECT_EQ(r.processInfo()->processStartTime, 1699999990);
  EXPECT_EQ(r.threads().at(0).stackFrames.at(0).symbolInfo->symbolName, "_crashHere");
  // The fixture's symbol sets only a start address, so the end address reads back as 0.
  EXPECT_EQ(r.threads().at(0).stackFrames.at(0).symbolInfo->endAddress, 0u);
  // Images come back in the fixture's order, since only the formatter sorts them; the UUID bytes
  // 0x00, 0xAB become lower-case hex.
  EXPECT_EQ(r.images().at(1).imageUUID, "00ab");
  EXPECT_FALSE(r.images().at(0).hasImageUUID);
  // The vexlo image spans 0x400000 plus 0x2000: its last byte 0x401fff is found, and 0x402000, one
  // past the end, is not.
  EXPECT_EQ(r.imageForAddress(0x401fff)->imageName, "/opt/vexlo/bin/vexlo");
  EXPECT_EQ(r.imageForAddress(0x402000), nullptr);
  ASSERT_TRUE(r.uuid());
  // Byte 1 is 1 * 17 from the fixture's UUID loop.
  EXPECT_EQ((*r.uuid())[1], 17);
}

// Each broken log and the text it fails with; every one is code 2.
TEST(TallyCrashReport, ErrorTable) {
  struct Case {
    const char* what;
    std::function<std::string()> data;
    std::string text;
  };
  // Returns a generator that builds a fresh fixture on each call and applies the change to it
  // before packing.
  const auto changed = [](std::function<void(crashtest::CrashReportFixture&)> change) {
    return [change] {
      crashtest::CrashReportFixture f;
      change(f);
      return f.bytes();
    };
  };
  // 255 codes must decode, as checked after the table, and 256 must fail, so the limit lies
  // between them.
  std::vector<std::uint64_t> codes255(255, 1), codes256(256, 1);
  const std::vector<Case> cases = {
      {"8 bytes", [] { return std::string("vxcrash\x01", 8); }, "Could not decode truncated crash log"},
      {"bad magic", [] { return std::string("vxcrosh\x01\x00", 9); }, "Could not decode invalid crash log header"},
      {"version 2", [] { return std::string("vxcrash\x02\x00", 9); },
       "Could not decode unsupported crash report version: 2"},
      {"garbage", [] { return std::string("vxcrash\x01\xff\xff\xff", 11); },
       "An unknown error occured decoding the crash report"},
      {"15-byte uuid", changed([](auto& f) { f.info.uuid.len = 15; }), "Report UUID value is not a standard 16 bytes"},
      {"no threads", changed([](auto& f) { f.report.n_threads = 0; }), "Crash report is missing thread state information"},
      {"no images", changed([](auto& f) { f.report.n_binary_images = 0; }),
       "Crash report is missing binary image information"},
      {"256 codes", changed([&](auto& f) {
         // Copied into the fixture so the codes stay valid until bytes() packs them.
         f.machCodes = codes256;
         f.mach.n_codes = f.machCodes.size();
         f.mach.codes = f.machCodes.data();
         f.signal.mach_exception = &f.mach;
       }),
       "Crash report includes too many Mach Exception codes"},
  };
  for (const Case& c : cases) {
    auto r = crash::TallyCrashReport::withData(c.data());
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().domain(), "CrashReporterErrorDomain") << c.what;
    EXPECT_EQ(r.error().code(), 2) << c.what;
    EXPECT_EQ(r.error().localizedDescription(), c.text) << c.what;
  }
  // The same change one code short, which must decode and keep all 255 codes.
  crashtest::CrashReportFixture f;
  f.machCodes = codes255;
  f.mach.n_codes = f.machCodes.size();
  f.mach.codes = f.machCodes.data();
  f.signal.mach_exception = &f.mach;
  auto ok = crash::TallyCrashReport::withData(f.bytes());
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)->machExceptionInfo()->codes.size(), 255u);
}

// Crash files found by fuzzing, kept among the fuzz target's seeds: an
// operating system or architecture value no enumerator has is kept as the
// integer the file holds (the text names it unknown), instead of being
// loaded through the enum type.
TEST(TallyCrashReport, FieldsOutsideTheirEnumsAreKeptAsIntegers) {
  // The integers withData should leave in operatingSystem and architecture for each seed file.
  struct Case {
    const char* file;
    std::int32_t operatingSystem, architecture;
  };
  // The file's varints cut to 32 bits, as protobuf-c stores them: an
  // operating system of 11729240658 and an architecture of 3944612434; the
  // other field keeps its default (unknown).
  const Case cases[] = {
      {"os_out_of_range.vxcrash", -1155661230, 6},
      {"architecture_out_of_range.vxcrash", 3, -350354862},
  };
  plat::LogCapture quiet;  // the formatter logs per frame
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Read from the source tree: the same files the fuzz target starts from.
    auto bytes = plat::readFile(std::string(VX_SOURCE_DIR) + "/fuzz/seeds/crash_report/" + c.file);
    ASSERT_TRUE(bytes);
    auto report = crash::TallyCrashReport::withData(*bytes);
    ASSERT_TRUE(report) << report.error().localizedDescription();
    EXPECT_EQ((*report)->systemInfo().operatingSystem, c.operatingSystem);
    EXPECT_EQ((*report)->systemInfo().architecture, c.architecture);
    auto text = crash::TallyCrashReportTextFormatter::stringValueForCrashReport(
        **report, crash::TallyCrashReportTextFormatter::TextFormat::iOS);
    // The formatter must name the value as unknown rather than fail on it.
    EXPECT_NE(text.find("Unknown"), std::string::npos) << text;
  }
}

}  // namespace
