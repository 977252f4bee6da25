/*
 * Checks that the Dropbox model types read the service's JSON, keep every value through an encode,
 * keyed-archive and decode round trip, and compare as expected. The json helper turns literal text
 * into a dictionary, and archived sends an encoded dictionary through archive bytes and back. The
 * cases cover 64-bit sizes and revisions, dates in two layouts and under a foreign locale, quota
 * sums, an older archive layout, and delta entries with and without metadata.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/core/KeyedArchive.h"
#include "share/dropbox/DRAccountInfo.h"
#include "share/dropbox/DRDeltaEntry.h"
#include "share/dropbox/DRMetadata.h"
#include "share/oauth/DRJSONAdditions.h"

namespace {

using namespace share::dropbox;

// Text that is not a JSON object fails the current test but still yields an empty dictionary, so
// the constructors have something to read.
plat::Dictionary json(const std::string& text) {
  auto v = share::oauth::JSONValue(text);
  EXPECT_TRUE(v && v->isDictionary()) << text;
  return v && v->isDictionary() ? v->asDictionary() : plat::Dictionary{};
}

// Round trip through the archive bytes, as a stored object would go.
plat::Dictionary archived(const plat::Dictionary& d) {
  auto bytes = plat::KeyedArchive::archive(plat::Value(d));
  EXPECT_TRUE(bytes);
  auto back = plat::KeyedArchive::unarchive(*bytes);
  EXPECT_TRUE(back && back->isDictionary());
  return back->asDictionary();
}

// Three children: one with 5000000000 bytes and revision 8589934592 (2^33), one dated in the ISO
// layout instead of the weekday-first one, and one marked deleted.
const char* kFolder = R"({"hash": "37eb1ba1849d4b0fb0b28caf7ef3af52", "thumb_exists": false, "bytes": 0,
  "path": "/Photos", "is_dir": true, "size": "0 bytes", "root": "dropbox", "icon": "folder", "rev": "714f029684fe",
  "revision": 29007, "modified": "Sat, 21 Aug 2010 22:31:20 +0000",
  "contents": [
    {"bytes": 5000000000, "path": "/Photos/Vexlo.jpg", "is_dir": false, "rev": "a1", "revision": 8589934592,
     "modified": "Wed, 20 Apr 2011 16:20:19 +0000", "client_mtime": "Tue, 19 Apr 2011 02:13:41 +0000",
     "thumb_exists": true, "icon": "page_white_picture", "size": "4.7 GB", "root": "dropbox"},
    {"path": "/Photos/b.png", "rev": "b2", "modified": "2011-04-20T16:20:19Z"},
    {"path": "/Photos/c", "rev": "c3", "is_dir": true, "is_deleted": true}
  ]})";

TEST(DRModels, MetadataFromAFolderListing) {
  DRMetadata folder(json(kFolder));
  EXPECT_TRUE(folder.isDirectory());
  EXPECT_EQ(folder.hash(), "37eb1ba1849d4b0fb0b28caf7ef3af52");
  // 22:31:20 UTC on 21 Aug 2010 is 1282429880 seconds after the Unix epoch.
  EXPECT_EQ(folder.lastModifiedDate(), 1282429880.0);
  ASSERT_TRUE(folder.contents());
  ASSERT_EQ(folder.contents()->size(), 3u);
  const DRMetadata& photo = (*folder.contents())[0];
  EXPECT_EQ(photo.filename(), "Vexlo.jpg");
  // Sizes and revisions beyond 32 bits.
  EXPECT_EQ(photo.totalBytes(), 5000000000);
  EXPECT_EQ(photo.revision(), 8589934592);
  EXPECT_TRUE(photo.thumbnailExists());
  // client_mtime is read apart from modified: 02:13:41 UTC on 19 Apr 2011 gives 1303179221.
  EXPECT_EQ(photo.clientMtime(), 1303179221.0);
  // A file has no contents list at all, not an empty one.
  EXPECT_FALSE(photo.contents());
  // Another date layout reads as no date.
  EXPECT_FALSE((*folder.contents())[1].lastModifiedDate());
  EXPECT_TRUE((*folder.contents())[2].isDeleted());
  // The same revision is the same entry, wherever it lies.
  EXPECT_EQ(DRMetadata(json(R"({"rev": "a1", "path": "/elsewhere"})")), photo);

  // Comparing whole encodings covers every field, nested children included.
  DRMetadata back = DRMetadata::decode(archived(folder.encode()));
  EXPECT_EQ(back.encode(), folder.encode());
  EXPECT_EQ((*back.contents())[0].totalBytes(), 5000000000);
}

// The service's dates carry English names; a process in another locale
// reads them the same.
TEST(DRModels, DatesIgnoreTheProcessLocale) {
  const char* candidates[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8"};
  // The name is copied, since the string setlocale returns may be overwritten by the next call.
  std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* used = nullptr;
  for (const char* c : candidates)
    if (std::setlocale(LC_ALL, c)) {
      used = c;
      break;
    }
  // Without a locale whose day and month names differ from English, the test is skipped, not
  // passed.
  if (!used) GTEST_SKIP() << "no de_DE, fr_FR or ja_JP locale is installed";
  auto date = DRMetadata::parseDate("Sat, 21 Aug 2010 22:31:20 +0000");
  // 00:31:20 at +0200 is 22:31:20 UTC the day before, the same instant.
  auto shifted = DRMetadata::parseDate("Sun, 22 Aug 2010 00:31:20 +0200");
  // Restored before any expectation runs, so later tests see the process locale unchanged.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(date, 1282429880.0) << used;
  EXPECT_EQ(shifted, 1282429880.0) << used;
}

TEST(DRModels, AccountQuotaAndDelta) {
  DRAccountInfo account(json(R"({"country": "US", "display_name": "A B", "uid": 12345, "referral_link": "r",
    "quota_info": {"normal": 4294967296, "shared": 1, "quota": 10737418240}})"));
  EXPECT_EQ(account.userId(), "12345");
  ASSERT_TRUE(account.quota());
  // Consumed bytes are normal plus shared: 4294967296 + 1 = 4294967297.
  EXPECT_EQ(account.quota()->totalConsumedBytes(), 4294967297);
  EXPECT_EQ(account.quota()->totalBytes(), 10737418240);
  // Without quota_info there is no quota rather than a zero one.
  EXPECT_FALSE(DRAccountInfo(json(R"({"uid": 1})")).quota());
  EXPECT_EQ(DRAccountInfo::decode(archived(account.encode())).original(), account.original());
  // An older archive of single fields reads back too.
  DRAccountInfo old = DRAccountInfo::decode(
      {{"country", "NL"}, {"displayName", "C"}, {"userId", "99"},
       {"quota", plat::Dictionary{{"normalConsumedBytes", 1}, {"sharedConsumedBytes", 2}, {"totalBytes", 3}}}});
  EXPECT_EQ(old.userId(), "99");
  // The older layout stores the parts apart: 1 + 2 = 3.
  EXPECT_EQ(old.quota()->totalConsumedBytes(), 3);

  // Each entry pairs the lowercased path with its metadata, or null for a removed path.
  auto delta = share::oauth::JSONValue(R"([["/a.jpg", {"path": "/A.jpg", "rev": "1"}], ["/gone", null]])");
  ASSERT_TRUE(delta);
  DRDeltaEntry changed(delta->asArray()[0].asArray()), removed(delta->asArray()[1].asArray());
  EXPECT_EQ(changed.metadata()->path(), "/A.jpg");
  EXPECT_EQ(removed.lowercasePath(), "/gone");
  EXPECT_FALSE(removed.metadata());
  EXPECT_EQ(DRDeltaEntry::decode(archived(changed.encode())), changed);
  // Null metadata stays absent after the round trip.
  EXPECT_FALSE(DRDeltaEntry::decode(archived(removed.encode())).metadata());
}

}  // namespace
