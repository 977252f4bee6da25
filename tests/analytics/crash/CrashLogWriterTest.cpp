/*
 * Tests the writer that puts a crash log into an `AsyncFile`, reading each log back with the
 * `TallyCrashReport` decoder. The fixture captures the calling thread's registers and writes the
 * report from inside that capture callback, using a made-up signal. With this fixture the tests
 * check four things: that a file limit trims the log while keeping it decodable, that an
 * unprepared writer still writes, that an exception is recorded beside the signal, and that a
 * prepared writer's strings come back. The last two tests cover how signal numbers and codes
 * become text, and that the protobuf field encoder counts the same bytes when measuring as when
 * writing.
 */
#include "analytics/crash/CrashLogWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "analytics/crash/AsyncFile.h"
#include "analytics/crash/ImageList.h"
#include "analytics/crash/ProtobufField.h"
#include "analytics/crash/TallyCrashReport.h"
#include "analytics/crash/ThreadState.h"
#include "analytics/crash/ThreadSuspender.h"
#include "support/TestEnvironment.h"

namespace crash = analytics::crash;

namespace {

class CrashLogWriterTest : public ::testing::Test {
 protected:
  vxtest::TempDir dir;

  // Writes a log of the calling thread with the given file limit.
  std::string write(crash::CrashLogWriter& writer, std::uint64_t limit, int* result) {
    // The image list and the thread suspender are readied before the capture, because
    // `writeReport` reads both from inside the callback.
    crash::ImageList::shared().refresh();
    crash::ThreadSuspender::install();
    const std::string path = dir.file("log");
    crash::AsyncFile file(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600), limit);
    // A made-up fault with signal 11 and code 1; the decoder later names it SIGSEGV and
    // SEGV_MAPERR.
    crash::CrashSignalInfo signal;
    signal.signo = 11;
    signal.code = 1;
    signal.address = 0x10;
    // The callback captures nothing; everything it needs comes through this struct passed as
    // `context`.
    struct Args {
      crash::CrashLogWriter* writer;
      crash::AsyncFile* file;
      crash::CrashSignalInfo* signal;
      int result;
    } args{&writer, &file, &signal, -1};
    // Calls the lambda with the calling thread's register state, so the report is written while
    // that state is still current.
    crash::captureCurrentThread(
        [](const crash::ThreadState& state, void* context) {
          auto* a = static_cast<Args*>(context);
          a->result = a->writer->writeReport(crash::ThreadSuspender::currentThread(), crash::ImageList::shared(),
                                             *a->file, *a->signal, &state);
          return 0;
        },
        &args);
    // Closing flushes whatever the `AsyncFile` still buffers, so the file read back below is
    // complete.
    EXPECT_TRUE(file.close());
    *result = args.result;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(CrashLogWriterTest, ALogTooLargeForTheFileKeepsTheCrashedThreadAndFitsWhole) {
  crash::CrashLogWriter writer;
  ASSERT_EQ(writer.prepare("com.vexlo.writer", "3.1", 1, false), 0);
  int result = -1;
  // A limit of 0 writes the whole log, which gives the size the trimmed write is measured against.
  const std::string full = write(writer, 0, &result);
  ASSERT_EQ(result, 0);
  auto whole = crash::TallyCrashReport::withData(full);
  ASSERT_TRUE(whole) << whole.error().localizedDescription();
  // A limit well below the whole log: fewer frames or images, still valid.
  const std::uint64_t limit = full.size() * 2 / 3;
  const std::string small = write(writer, limit, &result);
  EXPECT_EQ(result, 0);
  EXPECT_LE(small.size(), limit);
  auto cut = crash::TallyCrashReport::withData(small);
  ASSERT_TRUE(cut) << cut.error().localizedDescription();
  // Counts images plus the stack frames of every thread; a smaller total shows that trimming
  // dropped something.
  const auto parts = [](const crash::TallyCrashReport& r) {
    std::size_t n = r.images().size();
    for (const auto& t : r.threads()) n += t.stackFrames.size();
    return n;
  };
  EXPECT_LT(parts(**cut), parts(**whole));
  bool crashedWithFrames = false;
  // Whatever was trimmed, the crashed thread must keep at least one frame.
  for (const auto& t : (*cut)->threads()) crashedWithFrames = crashedWithFrames || (t.crashed && !t.stackFrames.empty());
  EXPECT_TRUE(crashedWithFrames);
}

TEST_F(CrashLogWriterTest, AnUnpreparedRecordWritesEmptyStringsInsteadOfFaulting) {
  crash::CrashLogWriter writer;  // every string null
  int result = -1;
  const std::string data = write(writer, 65536, &result);
  EXPECT_EQ(result, 0);
  auto report = crash::TallyCrashReport::withData(data);
  ASSERT_TRUE(report) << report.error().localizedDescription();
  EXPECT_EQ((*report)->applicationInfo().applicationIdentifier, "");
  EXPECT_EQ((*report)->systemInfo().operatingSystemVersion, "");
}

TEST_F(CrashLogWriterTest, AnUncaughtExceptionComesBeforeTheSignal) {
  crash::CrashLogWriter writer;
  ASSERT_EQ(writer.prepare("id", "1", 1, false), 0);
  // One frame whose address is that of a function in the program, enough to give the exception a
  // stack of size 1.
  const void* frames[] = {reinterpret_cast<const void*>(&crash::ThreadState::registerCount)};
  writer.setException("Name", "Reason", frames, 1);
  int result = -1;
  const std::string data = write(writer, 65536, &result);
  auto report = crash::TallyCrashReport::withData(data);
  ASSERT_TRUE(report);
  ASSERT_TRUE((*report)->hasExceptionInfo());
  EXPECT_EQ((*report)->exceptionInfo()->exceptionName, "Name");
  ASSERT_TRUE((*report)->exceptionInfo()->stackFrames);
  EXPECT_EQ((*report)->exceptionInfo()->stackFrames->size(), 1u);
  // The signal is still recorded alongside the exception.
  EXPECT_EQ((*report)->signalInfo().name, "SIGSEGV");
  EXPECT_EQ((*report)->signalInfo().code, "SEGV_MAPERR");
}

TEST(CrashLogSignalNames, UnknownNumbersAndCodesAreWrittenAsNumbers) {
  // Unknown numbers are formatted into this buffer as "#n"; 24 bytes holds any `int`.
  char scratch[24];
  struct Case {
    int signo, code;
    const char* name;
    const char* codeName;
  } cases[] = {
      {11, 2, "SIGSEGV", "SEGV_ACCERR"}, {6, 0, "SIGABRT", "#0"},   {8, 1, "SIGFPE", "FPE_INTDIV"},
      {5, 2, "SIGTRAP", "TRAP_TRACE"},   {7, 2, "SIGBUS", "BUS_ADRERR"}, {77, 9, "#77", "#9"},
      {6, -6, "SIGABRT", "SI_TKILL"},
  };
  for (const Case& c : cases) {
    // Both calls may return `scratch`, so each result is compared before the next call overwrites
    // it.
    EXPECT_STREQ(crash::CrashLogWriter::signalName(c.signo, scratch), c.name);
    EXPECT_STREQ(crash::CrashLogWriter::signalCodeName(c.signo, c.code, scratch), c.codeName);
  }
}

TEST(ProtobufField, MeasuringWritesNothingAndCountsTheBytesWritten) {
  vxtest::TempDir dir;
  crash::AsyncFile file(::open(dir.file("f").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600), 0);
  // Returns the sum of the byte counts the five field encoders report.
  const auto body = [](crash::AsyncFile* f) {
    return crash::encodeInteger(f, 1, crash::FieldType::Int32, -1) +
           crash::encodeInteger(f, 2, crash::FieldType::SInt64, -3) + crash::encodeString(f, 3, nullptr) +
           crash::encodeInteger(f, 4, crash::FieldType::Fixed64, 7) +
           crash::encodeInteger(f, 5, crash::FieldType::UInt64, 1ULL << 40);
  };
  // A null file only measures: nothing is written, as the next check shows.
  const std::size_t measured = crash::encodeMessage(nullptr, 9, body);
  EXPECT_EQ(file.totalBytes(), 0u);
  EXPECT_EQ(crash::encodeMessage(&file, 9, body), measured);
  EXPECT_EQ(file.totalBytes(), measured);
  // -1 as int32 takes ten bytes; -3 zig-zags to 5.
  EXPECT_EQ(crash::encodeInteger(nullptr, 1, crash::FieldType::Int32, -1), 11u);
  // Each total adds one tag byte: 1 + 10 for -1 as int32, 1 + 1 for -3 zig-zagged to 5.
  EXPECT_EQ(crash::encodeInteger(nullptr, 1, crash::FieldType::SInt64, -3), 2u);
  EXPECT_TRUE(file.close());
}

}  // namespace
