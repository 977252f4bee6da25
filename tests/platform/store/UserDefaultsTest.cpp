/*
 * Tests UserDefaults persistence. Each value type round-trips through synchronize and a reopen,
 * and registered defaults answer until a key is set and again after it is removed. Unreadable
 * files are set aside and reported. A writer killed with SIGKILL never leaves a torn file, and an
 * open removes only the temporary files no live writer holds. The kill test re-runs this binary as
 * a child through TestChild and coordinates with it by messages.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/store/UserDefaults.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"

using plat::Value;

namespace {

TEST(UserDefaults, EveryTypeSurvivesARoundTrip) {
  vxtest::TempDir dir;
  std::string path = dir.file("defaults");
  // The angle brackets and ampersand check that text with markup characters is escaped on write
  // and read back unchanged.
  plat::Dictionary nested{{"name", "a<b>&c"}, {"list", plat::Array{1, "two", 3.25}}};
  {
    plat::UserDefaults d(path);
    d.setBool(true, "soundOff");
    // The integer is beyond 32 bits and 0.1 + 0.2 is not exactly 0.3, so a short or rounded
    // encoding would fail these round trips.
    d.setInteger(-9000000000LL, "big");
    d.setDouble(0.1 + 0.2, "real");
    d.setObject(Value("Store-Last-Modified text \xE2\x9C\x93"), "text");
    d.setObject(Value(plat::Date{1700000000.25}), "xmlDownloadDate");
    d.setObject(Value(plat::Data(std::vector<uint8_t>{0, 1, 254, 255})), "blob");
    d.setObject(Value(plat::Array{"p1", "p2"}), "downloadProductLists");
    d.setObject(Value(nested), "dict");
    ASSERT_TRUE(d.synchronize());
  }
  plat::UserDefaults d(path);
  EXPECT_TRUE(d.boolForKey("soundOff"));
  EXPECT_EQ(d.integerForKey("big"), -9000000000LL);
  EXPECT_DOUBLE_EQ(d.doubleForKey("real"), 0.1 + 0.2);
  EXPECT_EQ(d.stringForKey("text"), "Store-Last-Modified text \xE2\x9C\x93");
  ASSERT_TRUE(d.dateForKey("xmlDownloadDate"));
  EXPECT_DOUBLE_EQ(d.dateForKey("xmlDownloadDate")->secondsSince1970, 1700000000.25);
  EXPECT_EQ(d.dataForKey("blob")->bytes, (std::vector<uint8_t>{0, 1, 254, 255}));
  EXPECT_EQ(*d.arrayForKey("downloadProductLists"), (plat::Array{"p1", "p2"}));
  EXPECT_EQ(*d.dictionaryForKey("dict"), nested);
  EXPECT_FALSE(d.stringForKey("missing"));
  // Asking for a key as the wrong type answers empty rather than converting the value.
  EXPECT_FALSE(d.arrayForKey("text"));
}

TEST(UserDefaults, RegisteredValuesAnswerUntilSetAndRemovalWorks) {
  vxtest::TempDir dir;
  plat::UserDefaults d(dir.file("defaults"));
  d.registerDefaults({{"waterMarkOff", false}, {"count", 3}});
  EXPECT_EQ(d.integerForKey("count"), 3);
  d.setInteger(5, "count");
  EXPECT_EQ(d.integerForKey("count"), 5);
  // Removing the stored value makes the registered 3 answer again.
  d.removeObjectForKey("count");
  EXPECT_EQ(d.integerForKey("count"), 3);
}

TEST(UserDefaults, CorruptOrTruncatedFilesAreSetAsideAndReported) {
  // The bad inputs are a truncated XML document, binary bytes, a root that is an array rather than
  // a dictionary, and an integer element holding text.
  for (std::string bad : {std::string("<?xml version=\"1.0\"?><plist><dict><key>a</key><integer>1</integer>"),
                          std::string("\x00\x01garbage", 9), std::string("<plist><array/></plist>"),
                          std::string("<plist><dict><key>a</key><integer>x</integer></dict></plist>")}) {
    vxtest::TempDir dir;
    std::string path = dir.file("defaults");
    std::ofstream(path) << bad;
    plat::LogCapture log;
    plat::UserDefaults d(path);
    EXPECT_TRUE(d.dictionaryRepresentation().empty());
    EXPECT_TRUE(log.contains("UserDefaults: cannot read"));
    int asideFiles = 0;
    // Exactly one copy whose name starts with "defaults.corrupt-" must be set aside, and the
    // defaults still start empty and can be written afterwards.
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("defaults.corrupt-", 0) == 0) ++asideFiles;
    EXPECT_EQ(asideFiles, 1);
    d.setBool(true, "ok");
    EXPECT_TRUE(d.synchronize());
  }
}

// Sorted so the listing can be compared with a fixed vector regardless of directory order.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A writer killed at any moment leaves the old or the new file, never a torn
// one, and the next open clears away the temporary file it was writing. The
// writer is the test's child: it writes the next generations until killed
// and says when it has written the file once.
const std::string kKilledWriterPayload(20000, 'x');

// Runs only in the child and never returns. It continues from the stored generation and tells the
// parent once, after the first successful synchronize, so the kill always comes after at least one
// new write.
[[noreturn]] void writeGenerationsUntilKilled(const std::string& path) {
  plat::UserDefaults d(path);
  bool told = false;
  for (long long g = d.integerForKey("generation") + 1;; ++g) {
    d.setInteger(g, "generation");
    d.setObject(Value(kKilledWriterPayload + std::to_string(g)), "payload");
    if (d.synchronize() && !told) {
      vxtest::TestChild::tell("wrote");
      told = true;
    }
  }
}

TEST(UserDefaults, KilledWriterLeavesAReadableFile) {
  // When this binary is started as the "writer" child, it runs the loop instead of the test body.
  if (vxtest::TestChild::is("writer")) writeGenerationsUntilKilled(vxtest::TestChild::argument());
  vxtest::TempDir dir;
  std::string path = dir.file("defaults");
  {
    plat::UserDefaults d(path);
    d.setInteger(0, "generation");
    d.setObject(Value(kKilledWriterPayload), "payload");
    ASSERT_TRUE(d.synchronize());
  }
  long long lastSeen = 0;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    auto writer = vxtest::TestChild::start("writer", path);
    // Kill only after the child has written the file at least once more.
    ASSERT_TRUE(writer.nextMessage("the writer wrote the file once more") == "wrote");
    // The delay grows by 3 ms each round (0, 3, 6, 9, 12) so the kill lands at different points in
    // a write.
    usleep(useconds_t(round) * 3000);
    writer.kill(SIGKILL);
    const auto end = writer.wait("the killed writer ended");
    ASSERT_EQ(end.signal, SIGKILL) << "the writer " << end;
    plat::LogCapture log;
    plat::UserDefaults d(path);
    EXPECT_FALSE(log.contains("cannot read"));
    long long g = d.integerForKey("generation");
    // Each round's child wrote at least one newer generation before it was killed, so the stored
    // generation must strictly increase.
    EXPECT_GT(g, lastSeen);
    lastSeen = g;
    std::string payload = d.stringForKey("payload").value_or("");
    // The payload must carry the same generation number, which shows both keys came from one
    // complete file and not a mix of two writes.
    EXPECT_EQ(payload, kKilledWriterPayload + std::to_string(g));
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"defaults"});
  }
}

// Opening removes the temporary files of writers that died, keeps one a live
// writer holds, and leaves other files alone.
TEST(UserDefaults, OpenRemovesOnlyStaleTemporaries) {
  vxtest::TempDir dir;
  std::string path = dir.file("defaults");
  std::ofstream(dir.file(".defaults.tmp.Ab12Cd")) << "half a write";
  std::ofstream(dir.file(".defaults.tmp.notours")) << "kept";
  std::ofstream(dir.file(".other.tmp.Ab12Cd")) << "kept";
  std::ofstream(dir.file(".defaults.tmp.Live01")) << "being written";
  // The descriptor and its exclusive flock stay held until close below, so the lock is in force
  // while UserDefaults opens.
  int live = open(dir.file(".defaults.tmp.Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  {
    plat::UserDefaults d(path);
    // Only the unlocked temporary with the matching base name is removed. The locked one, the one
    // with another suffix and the one for another base name stay.
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{".defaults.tmp.Live01", ".defaults.tmp.notours", ".other.tmp.Ab12Cd"}));
  }
  close(live);
}

}  // namespace
