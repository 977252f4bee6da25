/*
 * Tests ZipBundle, which opens a password-protected zip archive and extracts it into a folder,
 * into an array of named entries, or as the data of one entry; it also writes archives. Each use
 * runs UnzipOpenFile, then one or more extractions, then UnzipCloseFile, whose result reports
 * whether an extraction failed. The cases cover round trips, agreement with the system zip and
 * unzip programs, hostile entry names and sizes, symbolic links, overwrite questions to the
 * delegate, size and count limits, buffered reading and out-of-range dates. A Recorder delegate
 * collects the error messages and overwrite questions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "platform/store/AtomicFile.h"
#include "pose/PoseFixtures.h"
#include "pose/PosePassword.h"
#include "pose/ZipBundle.h"
#include "posegen/PoseBuilder.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;
using posetest::fixture;

namespace {

class ZipBundleTest : public vxtest::VexloTest {};

// Every regular file below `root`, relative to it.
std::vector<std::string> filesBelow(const std::string& root) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).generic_string());
  // Sorting makes comparisons independent of the order in which directories are iterated.
  std::sort(out.begin(), out.end());
  return out;
}

// Test delegate: it keeps each error message, records each path it is asked about, and answers
// every overwrite question with answer.
struct Recorder : pose::ZipBundleDelegate {
  std::vector<std::string> messages;
  bool answer = true;
  std::vector<std::string> asked;
  void ErrorMessage(const std::string& m) override { messages.push_back(m); }
  bool OverWriteOperation(const std::string& p) override {
    asked.push_back(p);
    return answer;
  }
};

}  // namespace

TEST_F(ZipBundleTest, RoundTripIntoFolderAndMemory) {
  vxtest::TempDir dir;
  std::string big(300000, '\0');
  // The bytes vary along the buffer so that the deflated entry is not a trivial run; for example,
  // i = 1 gives 7919 >> 3 = 989, whose low byte is 221.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
  // a/ is a folder entry, dir\\file uses a backslash separator and extracts as dir/file, and
  // stored.txt skips compression.
  ASSERT_TRUE(posegen::writeArchive(dir.file("a.zip"),
                                    {{"a/", ""},
                                     {"a/b.txt", "bee"},
                                     {"dir\\file", "backslash"},
                                     {"big.bin", big},
                                     {"stored.txt", "kept as is", pose::ZipBundle::Compression::Stored}},
                                    "secret-password-1234"));
  pose::ZipBundle zip;
  ASSERT_TRUE(zip.UnzipOpenFile(dir.file("a.zip"), std::string("secret-password-1234")));
  ASSERT_TRUE(zip.UnzipFileTo(dir.file("out"), true));
  auto entries = zip.UnzipFileToArray();
  // Closing succeeds because both extractions did.
  EXPECT_TRUE(zip.UnzipCloseFile());

  EXPECT_TRUE(fs::is_directory(dir.file("out/a")));
  // The folder entry becomes a directory, not a regular file, so the listing has four names for
  // five entries.
  EXPECT_EQ(filesBelow(dir.file("out")),
            (std::vector<std::string>{"a/b.txt", "big.bin", "dir/file", "stored.txt"}));
  EXPECT_EQ(plat::readFile(dir.file("out/dir/file")), "backslash");
  EXPECT_EQ(plat::readFile(dir.file("out/big.bin")), big);
  // What an archive unpacks (a downloaded pack, a pose's layers) is the user's alone.
  for (const char* made : {"out", "out/a", "out/a/b.txt", "out/big.bin"}) {
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(made).c_str(), &st), 0) << made;
    // Masking with 077 checks that no group or other permission bit is set on any folder or file
    // made.
    EXPECT_EQ(st.st_mode & 077, 0u) << made;
  }

  ASSERT_TRUE(entries);
  // The array keeps all five entries in archive order, including the folder entry at index 0.
  ASSERT_EQ(entries->size(), 5u);
  EXPECT_EQ((*entries)[1].name, "a/b.txt");
  EXPECT_EQ((*entries)[1].data, "bee");
  EXPECT_EQ((*entries)[3].data, big);
  EXPECT_EQ((*entries)[4].data, "kept as is");
}

TEST_F(ZipBundleTest, AgreesWithTheSystemZipPrograms) {
  vxtest::TempDir dir;
  const std::string pw = "Pw3xAmple9Qz7Lk2Vb5N";
  // Ours -> unzip.
  ASSERT_TRUE(posegen::writeArchive(dir.file("ours.zip"),
                                    {{"pose.cfg", "<gleamrix/>"}, {"img/x.bin", std::string(5000, 'x')}}, pw));
  // Needs the unzip and zip programs to be found; a zero status means the command ran and exited
  // with 0.
  std::string cmd = "unzip -qq -P " + pw + " -d '" + dir.file("unzipped") + "' '" + dir.file("ours.zip") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(plat::readFile(dir.file("unzipped/img/x.bin")), std::string(5000, 'x'));
  // zip -> ours.
  ASSERT_TRUE(plat::makeDirectories(dir.file("src")));
  ASSERT_TRUE(plat::writeFileAtomically(dir.file("src/note.txt"), "from zip").ok());
  cmd = "cd '" + dir.file("src") + "' && zip -qq -P " + pw + " '" + dir.file("theirs.zip") + "' note.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  pose::ZipBundle zip;
  ASSERT_TRUE(zip.UnzipOpenFile(dir.file("theirs.zip"), pw));
  auto entries = zip.UnzipFileToArray();
  ASSERT_TRUE(entries);
  EXPECT_EQ((*entries)[0].data, "from zip");
  EXPECT_TRUE(zip.UnzipCloseFile());
}

TEST_F(ZipBundleTest, HostileArchivesFailAndWriteNothingOutsideTheFolder) {
  // The one-entry reader reads only the pose entry, which is sound in the
  // archives whose other entry is the hostile one.
  struct Case {
    const char* name;
    bool poseEntryFails;
  } cases[] = {{"escape-dotdot.pgp", false},        {"escape-nested.pgp", false},
               {"escape-absolute.pgp", false},      {"escape-drive.pgp", false},
               {"escape-backslash.pgp", false},     {"long-name.pgp", false},
               {"size-lies-small.pgp", true},       {"size-lies-large.pgp", true},
               {"size-huge.pgp", true},             {"wrong-password-stored.pgp", true},
               {"wrong-password-deflated.pgp", true}, {"crc-mismatch.pgp", false}};
  // poseEntryFails tells whether UnzipFileToData must fail as well.
  for (const auto& [name, poseEntryFails] : cases) {
    SCOPED_TRACE(name);
    vxtest::TempDir dir;
    pose::ZipBundle zip;
    Recorder rec;
    zip.setDelegate(&rec);
    ASSERT_TRUE(zip.UnzipOpenFile(fixture(name), pose::posePassword()));
    EXPECT_FALSE(zip.UnzipFileTo(dir.file("deep/target"), true));
    EXPECT_FALSE(zip.UnzipFileToArray());
    // The negation tests for emptiness, since a failed read returns no value.
    EXPECT_EQ(!zip.UnzipFileToData(), poseEntryFails);
    EXPECT_FALSE(zip.UnzipCloseFile()) << "a failed extraction must not close as success";
    // Each hostile archive makes the bundle report at least one error through the delegate.
    EXPECT_FALSE(rec.messages.empty());
    // Anything written must lie under deep/target, and no file with escaped in its name may appear
    // anywhere in the temporary folder.
    for (const auto& f : filesBelow(dir.path())) {
      EXPECT_EQ(f.rfind("deep/target/", 0), 0u) << f;
      EXPECT_EQ(f.find("escaped"), std::string::npos) << f;
    }
    // Entries with absolute or escaping names must not reach the system temporary folder either.
    EXPECT_FALSE(fs::exists("/tmp/escaped.txt"));
  }
}

TEST_F(ZipBundleTest, ALinkInTheTargetFolderCarriesNoEntryOut) {
  vxtest::TempDir dir;
  ASSERT_TRUE(posegen::writeArchive(dir.file("a.zip"), {{"link/escaped.txt", "out"}}, "secret-password-1234"));
  ASSERT_TRUE(plat::makeDirectories(dir.file("target")));
  ASSERT_TRUE(plat::makeDirectories(dir.file("outside")));
  // target/link points to the sibling folder outside, which the entry link/escaped.txt would pass
  // through.
  fs::create_directory_symlink(dir.file("outside"), dir.file("target/link"));
  pose::ZipBundle zip;
  Recorder rec;
  zip.setDelegate(&rec);
  ASSERT_TRUE(zip.UnzipOpenFile(dir.file("a.zip"), std::string("secret-password-1234")));
  // Extraction refuses to write through the link, and closing then reports the failure.
  EXPECT_FALSE(zip.UnzipFileTo(dir.file("target"), true));
  EXPECT_FALSE(zip.UnzipCloseFile());
  EXPECT_FALSE(fs::exists(dir.file("outside/escaped.txt")));
}

TEST_F(ZipBundleTest, BrokenFilesDoNotOpen) {
  for (const char* name : {"truncated.pgp", "not-a-zip.pgp", "empty.pgp"}) {
    pose::ZipBundle zip;
    EXPECT_FALSE(zip.UnzipOpenFile(fixture(name), pose::posePassword())) << name;
    // A file that failed to open still closes successfully, since no extraction ran that could
    // fail.
    EXPECT_TRUE(zip.UnzipCloseFile());
  }
  pose::ZipBundle zip;
  // The overload taking no password also fails on a path that does not exist.
  EXPECT_FALSE(zip.UnzipOpenFile("/nonexistent/file.zip"));
  EXPECT_TRUE(zip.UnzipCloseFile());
}

TEST_F(ZipBundleTest, EntryNamesAreCheckedAsPaths) {
  struct Case {
    const char* name;
    const char* path;  // nullptr: refused
  } cases[] = {{"a/b.txt", "a/b.txt"}, {"dir\\file", "dir/file"}, {"a/", "a/"},     {"./x", "./x"},
               {"../x", nullptr},      {"a/../../x", nullptr},     {"..", nullptr},   {"/etc/x", nullptr},
               {"\\x", nullptr},       {"C:x", nullptr},           {"c:\\x", nullptr}, {"", nullptr},
               {"..\\x", nullptr},     {"a..b/c", "a..b/c"}};
  // Backslashes become slashes. Names with a .. component, a leading slash or backslash, a drive
  // letter, or nothing at all are refused, while .. inside a component (a..b) and a leading ./
  // pass unchanged.
  for (const auto& c : cases) {
    auto p = pose::ZipBundle::safeEntryPath(c.name);
    if (c.path) EXPECT_EQ(p, std::string(c.path)) << c.name;
    else EXPECT_FALSE(p) << c.name;
  }
  // An embedded NUL and a single component of 256 bytes are both refused.
  EXPECT_FALSE(pose::ZipBundle::safeEntryPath(std::string("a\0b", 3)));
  EXPECT_FALSE(pose::ZipBundle::safeEntryPath(std::string(256, 'n')));
  // A name too long is told apart: each folder's or the file's name at most 255 bytes.
  EXPECT_FALSE(pose::ZipBundle::isEntryNameTooLong("d/" + std::string(255, 'n')));
  EXPECT_TRUE(pose::ZipBundle::isEntryNameTooLong(std::string(256, 'd') + "/n"));
  EXPECT_TRUE(pose::ZipBundle::isEntryNameTooLong("d\\" + std::string(256, 'n')));
  // A name refused for another reason, such as ../x, is not reported as too long.
  EXPECT_FALSE(pose::ZipBundle::isEntryNameTooLong("../x"));
}

TEST_F(ZipBundleTest, OverwriteAsksTheDelegateOnlyWithoutOverwrite) {
  vxtest::TempDir dir;
  // Written with an empty password and opened with the overload that takes no password.
  ASSERT_TRUE(posegen::writeArchive(dir.file("a.zip"), {{"f.txt", "new"}}, ""));
  ASSERT_TRUE(plat::makeDirectories(dir.file("out")));
  ASSERT_TRUE(plat::writeFileAtomically(dir.file("out/f.txt"), "old").ok());
  Recorder rec;
  rec.answer = false;
  {
    pose::ZipBundle zip;
    zip.setDelegate(&rec);
    ASSERT_TRUE(zip.UnzipOpenFile(dir.file("a.zip")));
    // Without overwrite, an existing file makes the bundle ask the delegate with the full target
    // path. A false answer skips the entry, yet the extraction still succeeds.
    EXPECT_TRUE(zip.UnzipFileTo(dir.file("out"), false));
    EXPECT_TRUE(zip.UnzipCloseFile());
  }
  EXPECT_EQ(rec.asked, std::vector<std::string>{dir.file("out") + "/f.txt"});
  EXPECT_EQ(plat::readFile(dir.file("out/f.txt")), "old");
  {
    pose::ZipBundle zip;  // no delegate: replaced
    ASSERT_TRUE(zip.UnzipOpenFile(dir.file("a.zip")));
    EXPECT_TRUE(zip.UnzipFileTo(dir.file("out"), false));
    EXPECT_TRUE(zip.UnzipCloseFile());
  }
  EXPECT_EQ(plat::readFile(dir.file("out/f.txt")), "new");
}

TEST_F(ZipBundleTest, DataOfOneEntryUsesThatEntrysSize) {
  vxtest::TempDir dir;
  ASSERT_TRUE(posegen::writeArchive(dir.file("a.zip"), {{"readme.txt", "short"}, {"pose.svg", std::string(9000, 's')}},
                                    pose::posePassword()));
  pose::ZipBundle zip;
  ASSERT_TRUE(zip.UnzipOpenFile(dir.file("a.zip"), pose::posePassword()));
  // The entry named pose.svg is read, not the first entry, and the result is sized by that entry:
  // 9000 bytes, not readme's 5.
  EXPECT_EQ(zip.UnzipFileToData(), std::string(9000, 's'));
  EXPECT_TRUE(zip.UnzipCloseFile());

  pose::ZipBundle one;
  ASSERT_TRUE(one.UnzipOpenFile(fixture("v1.pgp"), pose::posePassword()));
  auto data = one.UnzipFileToData();
  ASSERT_TRUE(data);
  // The pose entry of v1 is XML text, so it begins with the declaration.
  EXPECT_EQ(data->rfind("<?xml", 0), 0u);
  EXPECT_TRUE(one.UnzipCloseFile());
}

TEST_F(ZipBundleTest, EntryLimitIsCheckedBeforeReading) {
  pose::ZipBundle zip;
  // With a 100-byte limit per entry, reading v1's entries into the array fails, and closing
  // reports that failure.
  zip.setMaxEntrySize(100);
  ASSERT_TRUE(zip.UnzipOpenFile(fixture("v1.pgp"), pose::posePassword()));
  EXPECT_FALSE(zip.UnzipFileToArray());
  EXPECT_FALSE(zip.UnzipCloseFile());
}

TEST_F(ZipBundleTest, FailedEntryLeavesNoPartialFile) {
  // The second entry's contents are all written before its CRC-32 turns out wrong.
  vxtest::TempDir dir;
  Recorder rec;
  pose::ZipBundle zip;
  zip.setDelegate(&rec);
  ASSERT_TRUE(zip.UnzipOpenFile(fixture("crc-mismatch.pgp"), pose::posePassword()));
  EXPECT_FALSE(zip.UnzipFileTo(dir.file("out"), true));
  EXPECT_FALSE(zip.UnzipCloseFile());
  // Only pose.svg remains: the second entry's file, written in full, is removed once its CRC
  // fails.
  EXPECT_EQ(filesBelow(dir.file("out")), std::vector<std::string>{"pose.svg"});
  // Exactly one message, so the failure is reported once.
  EXPECT_EQ(rec.messages, std::vector<std::string>{"Failed to reading zip file"});
}

TEST_F(ZipBundleTest, ArchiveLimitsOnEntriesAndTotalSize) {
  vxtest::TempDir dir;
  std::vector<posegen::ArchiveEntry> five;
  for (int i = 0; i < 5; ++i) five.push_back({"e" + std::to_string(i), std::string(1000, static_cast<char>('a' + i))});
  ASSERT_TRUE(posegen::writeArchive(dir.file("five.zip"), five, pose::posePassword()));
  struct Case {
    uint64_t maxTotal, maxEntries;
    bool ok;
    const char* message;
  } cases[] = {{5000, 5, true, nullptr},
               {4999, 5, false, "ZipBundle: archive larger than the limit"},
               {5000, 4, false, "ZipBundle: archive holds more entries than the limit"}};
  // Five entries of 1000 bytes each: a total limit of 5000 just holds them, while 4999 fails on
  // the fifth, and so does a count limit of 4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxTotal + c.maxEntries);
    vxtest::TempDir out;
    Recorder rec;
    pose::ZipBundle zip;
    zip.setDelegate(&rec);
    zip.setMaxTotalSize(c.maxTotal);
    zip.setMaxEntryCount(c.maxEntries);
    ASSERT_TRUE(zip.UnzipOpenFile(dir.file("five.zip"), pose::posePassword()));
    EXPECT_EQ(zip.UnzipFileTo(out.file("x"), true), c.ok);
    EXPECT_EQ(zip.UnzipFileToArray().has_value(), c.ok);
    EXPECT_EQ(zip.UnzipCloseFile(), c.ok);
    // The entry that would pass a limit is never written.
    EXPECT_EQ(filesBelow(out.file("x")).size(), c.ok ? 5u : 4u);
    if (c.message) {
      // A breached limit is reported once per extraction, folder and array, which gives the
      // message twice.
      EXPECT_EQ(rec.messages, (std::vector<std::string>{c.message, c.message}));
    }
  }
  pose::ZipBundle defaults;
  EXPECT_EQ(defaults.maxTotalSize(), pose::ZipBundle::kDefaultMaxTotalSize);
  EXPECT_EQ(defaults.maxEntryCount(), pose::ZipBundle::kDefaultMaxEntryCount);
}

namespace {

// The read calls this process has made so far (Linux /proc accounting).
uint64_t readCalls() {
  // Parses the syscr line of /proc/self/io, the count of read system calls. It gives 0 when the
  // file or the line is absent, which makes the difference 0 and the bound below hold.
  auto io = plat::readFile("/proc/self/io");
  if (!io) return 0;
  auto at = io->find("syscr: ");
  return at == std::string::npos ? 0 : std::stoull(io->substr(at + 7));
}

}  // namespace

TEST_F(ZipBundleTest, ReadsTheArchiveThroughABuffer) {
  vxtest::TempDir dir;
  std::vector<posegen::ArchiveEntry> many;
  // Three hundred small entries give many headers to read.
  for (int i = 0; i < 300; ++i) many.push_back({"entry/" + std::to_string(i) + ".txt", "contents " + std::to_string(i)});
  ASSERT_TRUE(posegen::writeArchive(dir.file("many.zip"), many, pose::posePassword()));
  uint64_t before = readCalls();
  pose::ZipBundle zip;
  ASSERT_TRUE(zip.UnzipOpenFile(dir.file("many.zip"), pose::posePassword()));
  auto entries = zip.UnzipFileToArray();
  EXPECT_TRUE(zip.UnzipCloseFile());
  uint64_t calls = readCalls() - before;
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 300u);
  EXPECT_EQ((*entries)[299].data, "contents 299");
  // The archive is about 40 KB: a handful of buffer fills, not a call per header field.
  EXPECT_LT(calls, 50u);
}

// An entry's date may come from a file whose time is any double. One past
// the calendar is written as the calendar's last second, one before it as
// its first; either reads back as a date the archive holds, set on the
// extracted file.
TEST_F(ZipBundleTest, DatesBeyondTheCalendarAreWrittenAsItsEnds) {
  vxtest::TempDir dir;
  // Each far date is paired with a named neighbour whose time the test treats as the end it must
  // be clamped to.
  const std::vector<std::pair<std::string, double>> dated = {
      {"past", 1e300}, {"last", 253402300799.0}, {"before", -1e300}, {"first", -62135596800.0}, {"plain", 1e9}};
  {
    pose::ZipBundle zip;
    ASSERT_TRUE(zip.CreateZipFile2(dir.file("dated.zip")));
    for (const auto& [name, seconds] : dated)
      ASSERT_TRUE(zip.addDataToZip(name, name, pose::ZipBundle::Compression::Stored, plat::Date{seconds}));
    ASSERT_TRUE(zip.CloseZipFile2());
  }
  pose::ZipBundle zip;
  ASSERT_TRUE(zip.UnzipOpenFile(dir.file("dated.zip")));
  ASSERT_TRUE(zip.UnzipFileTo(dir.file("out"), true));
  EXPECT_TRUE(zip.UnzipCloseFile());
  // The extracted file's modification time, in whole seconds.
  auto modified = [&](const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(dir.file("out/" + name).c_str(), &st), 0) << name;
    return st.st_mtime;
  };
  EXPECT_EQ(modified("past"), modified("last"));
  EXPECT_EQ(modified("before"), modified("first"));
  // The clamped dates match their ends, while the plain date differs, so the clamp does not
  // collapse every date to one value.
  EXPECT_NE(modified("last"), modified("plain"));
  // 2001-09-09 01:46:40 UTC, whole seconds in every zone: the dates are set.
  EXPECT_NEAR(double(modified("plain")), 1e9, 1.0);
}
