#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/store/UserDefaults.h"
#include "support/TestEnvironment.h"

using plat::Value;

namespace {

TEST(UserDefaults, EveryTypeSurvivesARoundTrip) {
  vxtest::TempDir dir;
  std::string path = dir.file("defaults");
  plat::Dictionary nested{{"name", "a<b>&c"}, {"list", plat::Array{1, "two", 3.25}}};
  {
    plat::UserDefaults d(path);
    d.setBool(true, "soundOff");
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
  EXPECT_FALSE(d.arrayForKey("text"));
}

TEST(UserDefaults, RegisteredValuesAnswerUntilSetAndRemovalWorks) {
  vxtest::TempDir dir;
  plat::UserDefaults d(dir.file("defaults"));
  d.registerDefaults({{"waterMarkOff", false}, {"count", 3}});
  EXPECT_EQ(d.integerForKey("count"), 3);
  d.setInteger(5, "count");
  EXPECT_EQ(d.integerForKey("count"), 5);
  d.removeObjectForKey("count");
  EXPECT_EQ(d.integerForKey("count"), 3);
}

TEST(UserDefaults, CorruptOrTruncatedFilesAreSetAsideAndReported) {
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
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("defaults.corrupt-", 0) == 0) ++asideFiles;
    EXPECT_EQ(asideFiles, 1);
    d.setBool(true, "ok");
    EXPECT_TRUE(d.synchronize());
  }
}

// A writer killed at any moment leaves the old or the new file, never a torn one.
TEST(UserDefaults, KilledWriterLeavesAReadableFile) {
  vxtest::TempDir dir;
  std::string path = dir.file("defaults");
  std::string big(20000, 'x');
  {
    plat::UserDefaults d(path);
    d.setInteger(0, "generation");
    d.setObject(Value(big), "payload");
    ASSERT_TRUE(d.synchronize());
  }
  for (int round = 0; round < 5; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      plat::UserDefaults d(path);
      for (long long g = 1;; ++g) {
        d.setInteger(g, "generation");
        d.setObject(Value(big + std::to_string(g)), "payload");
        d.synchronize();
      }
    }
    usleep(20000 + round * 7000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    plat::LogCapture log;
    plat::UserDefaults d(path);
    EXPECT_FALSE(log.contains("cannot read")) << "round " << round;
    long long g = d.integerForKey("generation");
    std::string payload = d.stringForKey("payload").value_or("");
    EXPECT_EQ(payload, g == 0 ? big : big + std::to_string(g));
  }
}

}  // namespace
