/*
 * Exercises TallyFileCache, which stores archived values in one file per record name inside the
 * Tally file directory and reads them back. Each test builds a cache for an API key and version,
 * then saves with save, reads with get and deletes with remove. createFilePath gives the file a
 * name maps to, so tests can plant raw bytes there and see what get does with them. The fixture
 * resets the auto-increment counters before and after each test and drops the process-wide cache
 * with cleanup, so ids and the shared instance start fresh every time.
 */
#include "analytics/TallyFileCache.h"

#include <gtest/gtest.h>

#include <fstream>

#include "analytics/TallyAutoIncrement.h"
#include "analytics/TallyError.h"
#include "analytics/TallyEvent.h"
#include "analytics/TallyUtil.h"
#include "analytics/TallyArchive.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "support/TestEnvironment.h"

namespace analytics {
namespace {

class TallyFileCacheTest : public vxtest::VexloTest {
 protected:
  TallyFileCacheTest() { TallyAutoIncrement::instance().resetAll(); }
  ~TallyFileCacheTest() override {
    // cleanup must run here: the next test that asks for instance() expects null, and a cache left
    // by createInstanceWithApiKey would break that.
    TallyFileCache::cleanup();
    TallyAutoIncrement::instance().resetAll();
  }
  // Writes the bytes as given, bypassing the cache, to plant damaged or leftover files; binary
  // mode keeps embedded zero bytes, and the temporary stream closes and flushes before the caller
  // reads.
  static void writeRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

TEST_F(TallyFileCacheTest, FileNames) {
  TallyFileCache cache("KEY", "123");
  std::string dir = TallyUtil::filePathDirectory();
  // The file name joins the prefix, record name, key and version with underscores.
  EXPECT_EQ(cache.createFilePath("sessions"), dir + "/tallyCache_sessions_KEY_123.archive");
  // Not tied to the version: an underscore right before the extension.
  EXPECT_EQ(cache.createFilePath("sessions", false), dir + "/tallyCache_sessions_KEY_.archive");
}

TEST_F(TallyFileCacheTest, TheFirstCacheMadeStaysTheProcesssCache) {
  EXPECT_EQ(TallyFileCache::instance(), nullptr);
  // The second call, with another key and version, returns the same object, and that object keeps
  // key A.
  auto& first = TallyFileCache::createInstanceWithApiKey("A", "123");
  auto& second = TallyFileCache::createInstanceWithApiKey("B", "124");
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.apiKey(), "A");
  EXPECT_EQ(TallyFileCache::instance(), &first);
}

TEST_F(TallyFileCacheTest, RecordsRoundTripThroughTheArchiveFiles) {
  plat::VirtualClock clock(1700000000.125);
  TallyEvent event("Share Photo", true, plat::Dictionary{{"To", "Mail"}}, clock);
  event.setEnded(plat::Date{1700000002.375});
  // The explicit length 9 keeps the embedded zero byte, so the round trip is also checked on
  // binary report data.
  auto error = TallyError::errorWithString("Uncaught", "Crash!", "NSRangeException: index", 2,
                                           plat::Data(std::string("log\0bytes", 9)), clock);
  TallyFileCache cache("KEY", "123");
  plat::Value object = plat::Array{event.archive(), error->archive()};
  auto path = cache.save(object, "records");
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(plat::fileExists(*path));

  auto back = cache.get("records");
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->asArray().size(), 2u);
  auto e = TallyEvent::fromArchive(back->asArray()[0]);
  auto r = TallyError::fromArchive(back->asArray()[1]);
  ASSERT_TRUE(e.ok()) << e.error().description();
  ASSERT_TRUE(r.ok()) << r.error().description();
  // Equal archives mean every archived field came back, the record ids included.
  EXPECT_EQ((*e)->archive(), event.archive());
  EXPECT_EQ((*r)->archive(), error->archive());
  // The wire form matches as well, so the start, end and parameters that the entry bytes depend on
  // were restored.
  EXPECT_EQ((*e)->dataRelativeToSessionStart(plat::Date{1700000000}),
            event.dataRelativeToSessionStart(plat::Date{1700000000}));

  EXPECT_TRUE(cache.remove("records"));
  // The second remove finds no file and reports false.
  EXPECT_FALSE(cache.remove("records"));
  EXPECT_FALSE(cache.get("records").has_value());
}

// A value nested deeper than the archive reads back is refused: the save
// says so (no path) and writes nothing, so what was saved before under the
// name is still there to read.
TEST_F(TallyFileCacheTest, AValueTooDeepForTheArchiveIsNotSavedAndTheSaveSaysSo) {
  TallyFileCache cache("KEY", "123");
  const plat::Value kept = plat::Dictionary{{"generation", 1}};
  ASSERT_TRUE(cache.save(kept, "state"));
  plat::Value deep = plat::Array{plat::Value(1)};
  // The loop wraps kMaxDepth + 1 more arrays around a one-element array, so the value ends
  // kMaxDepth + 2 arrays deep.
  for (size_t i = 0; i <= plat::KeyedArchive::kMaxDepth; ++i) deep = plat::Array{deep};
  const int level = TallyUtil::logLevel();
  // The level is changed only for the failing save and restored right after, so the refusal
  // reaches the capture and later tests keep the old level.
  TallyUtil::setLogLevel(2);
  plat::LogCapture log;
  EXPECT_FALSE(cache.save(deep, "state"));
  TallyUtil::setLogLevel(level);
  EXPECT_TRUE(log.contains("TallyFileCache: object[state] cannot be saved to disk"));
  auto back = cache.get("state");
  ASSERT_TRUE(back.has_value()) << "the earlier record is still there";
  EXPECT_TRUE(*back == kept);
  // A refused save under a name that was never saved leaves no file at all.
  EXPECT_FALSE(cache.save(deep, "fresh"));
  EXPECT_FALSE(plat::fileExists(cache.createFilePath("fresh")));
}

TEST_F(TallyFileCacheTest, DamagedFilesAreRemovedNotHalfRead) {
  TallyFileCache cache("KEY", "123");
  std::string whole = TallyArchive::archivedData(plat::Dictionary{{"name", "x"}, {"n", 1}}).value();
  // Three kinds of damage: bytes that were never an archive, a valid archive cut short, and an
  // empty file.
  const std::pair<const char*, std::string> damaged[] = {
      {"random bytes", std::string("\x93\x01\xfe garbage \x00\x7f", 14)},
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : damaged) {
    std::string path = cache.createFilePath("damaged");
    writeRaw(path, bytes);
    EXPECT_FALSE(cache.get("damaged").has_value()) << what;
    // A file that cannot be decoded is deleted by get rather than returned in part.
    EXPECT_FALSE(plat::fileExists(path)) << what;
  }
  // An empty path yields no value.
  EXPECT_FALSE(TallyUtil::safeUnarchiveObjectWithFile("").has_value());
}

TEST_F(TallyFileCacheTest, AWriteInterruptedByACrashLeavesTheLastWholeRecord) {
  TallyFileCache cache("KEY", "123");
  ASSERT_TRUE(cache.save(plat::Dictionary{{"generation", 1}}, "state").has_value());
  // A crash between writing the temporary file and renaming it leaves the
  // temporary file beside the record.
  std::string path = cache.createFilePath("state");
  std::string dir = path.substr(0, path.find_last_of('/'));
  // The leftover is a hidden file beside the record: a dot, the record's file name, then .tmp and
  // a suffix.
  std::string leftover = dir + "/." + path.substr(path.find_last_of('/') + 1) + ".tmp.Ab12Cd";
  std::string next = TallyArchive::archivedData(plat::Dictionary{{"generation", 2}}).value();
  // Dropping the last 7 bytes leaves a partial generation 2 record in the leftover.
  writeRaw(leftover, next.substr(0, next.size() - 7));
  // get returns generation 1 from the record file, ignores the partial newer data, and removes the
  // leftover.
  auto back = cache.get("state");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ((*back)["generation"].asInt(), 1);
  EXPECT_FALSE(plat::fileExists(leftover));
  EXPECT_TRUE(plat::fileExists(path));
}

}  // namespace
}  // namespace analytics
