// The pack list: queue order, skip rules of downloaded packs, built-in packs
// from the bundle, and the merge of downloaded cards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackFixture.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/VXMyPackObject.h"
#include "pose/packs/VXStoreLayout.h"

using packtest::card;
using packtest::document;
using packtest::record;
using Text = std::optional<std::string>;

namespace {

// Renders each card as "psId@productId", with "-" for an unset field, so order and product can be
// compared as one string list.
std::vector<std::string> ids(const pose::VXCardList& cards) {
  std::vector<std::string> out;
  for (const auto& c : cards) out.push_back(c->psId().value_or("-") + "@" + c->productId().value_or("-"));
  return out;
}

// An unset card list compares as empty, the same as a list with no cards.
std::vector<std::string> ids(const pose::VXMyPackObject& list) {
  return list.localCardsArray() ? ids(*list.localCardsArray()) : std::vector<std::string>{};
}

// Replaces the download records stored under "downloadProductLists", which the list reads when it
// is constructed.
void setDownloads(plat::Array records) {
  plat::UserDefaults::standard().setObject(plat::Value(std::move(records)), "downloadProductLists");
}

using PackListTest = vxtest::VexloTest;

// With an empty bundle and no download records, both the card list and the queue stay unset.
TEST_F(PackListTest, NothingToReadLeavesTheListUnset) {
  packtest::ScopedBundle bundle({});
  pose::VXMyPackObject list;
  EXPECT_FALSE(list.localCardsArray().has_value());
  EXPECT_FALSE(list.myPackArrays().has_value()) << "the queue is released when exhausted";
}

// Downloaded packs come first in record order, then bundle packs in theirs. The productId element
// in new.xml gives way to the record's "N".
TEST_F(PackListTest, DownloadedPacksComeFirstInRecordOrderThenBuiltIns) {
  packtest::ScopedBundle bundle({record("bundle://b1.xml", "B1"), record("bundle://b2.xml", "B2")});
  bundle.write("b1.xml", document(card("b1a", "bundle://b1a.pgp") + card("b1b", "bundle://b1b.pgp")));
  bundle.write("b2.xml", document(card("b2a", "bundle://b2a.pgp")));
  packtest::writeDownloadedPack("new.xml", document(card("n1", "new/n1.pgp", "", "<productId>ignored</productId>")), 3);
  packtest::writeDownloadedPack("old.xml", document(card("o1", "old/o1.pgp")), 4);
  setDownloads({record("new.xml", "N"), record("old.xml", "O")});

  pose::VXMyPackObject list;
  EXPECT_EQ(ids(list), (std::vector<std::string>{"n1@N", "o1@O", "b1a@B1", "b1b@B1", "b2a@B2"}));
}

// As the expectation shows, only three.xml, bad.xml and after.xml of the download records yield
// cards. two.xml with two entries is skipped, as are the records whose document or pack folder is
// gone, the empty, ".xml" and escaping names, and the non-record value. bad.xml keeps its
// completed card bad1, and reading goes on to after.xml.
TEST_F(PackListTest, SkipRulesOfDownloadedPacks) {
  packtest::ScopedBundle bundle({record("bundle://b.xml", "B")});
  bundle.write("b.xml", document(card("b", "bundle://b.pgp")));
  packtest::writeDownloadedPack("two.xml", document(card("two", "two/t.pgp")), 2);
  packtest::writeDownloadedPack("three.xml", document(card("three", "three/t.pgp")), 3);
  packtest::writeDownloadedPack("nodoc.xml", document(card("nodoc", "nodoc/t.pgp")), 3);
  plat::removeTree(pose::VXStoreLayout::catalogueFolder() + "/nodoc.xml");
  packtest::writeDownloadedPack("nofolder.xml", document(card("nofolder", "nofolder/t.pgp")), 3);
  plat::removeTree(pose::VXStoreLayout::storeFolder() + "/nofolder");
  // A document beside the store folder that an escaping name would reach.
  (void)plat::writeFileAtomically(pose::VXStoreLayout::storeFolder() + "/escape.xml", document(card("escape", "e.pgp")));
  packtest::writeDownloadedPack("bad.xml", "<Pack>" + card("bad1", "bad/1.pgp") + "<carditem><psId>x", 3);
  packtest::writeDownloadedPack("after.xml", document(card("after", "after/1.pgp")), 3);
  setDownloads({record("two.xml", "T2"), record("three.xml", "T3"), record("nodoc.xml", "X"),
                record("nofolder.xml", "X"), record("", "X"), record(".xml", "X"), record("../escape.xml", "X"),
                record("bundle://../escape.xml", "X"), plat::Value("not a record"), record("bad.xml", "BAD"),
                record("after.xml", "A")});

  pose::VXMyPackObject list;
  EXPECT_EQ(ids(list), (std::vector<std::string>{"three@T3", "bad1@BAD", "after@A", "b@B"}));
}

TEST_F(PackListTest, BundleRecordReadsExactlyThatResourceWithoutTheStore) {
  packtest::ScopedBundle bundle({record("bundle://girls.xml", "G")});
  bundle.write("girls.xml", document(card("g", "bundle://g.pgp")));
  bundle.write("girls", document(card("wrong", "bundle://w.pgp")));
  pose::VXMyPackObject list;
  EXPECT_EQ(ids(list), (std::vector<std::string>{"g@G"}));
}

// A download replaces every card of its product id and goes in front of the rest, which keep their
// order. pA and pB take p1's place, then pC replaces both.
TEST_F(PackListTest, DownloadedCardsMergeAtTheFront) {
  packtest::ScopedBundle bundle({record("bundle://pq.xml", "")});
  bundle.write("pq.xml", document(card("q1", "q1.pgp", "", "") + card("p1", "p1.pgp") + card("q2", "q2.pgp")));
  pose::VXMyPackObject list;
  ASSERT_TRUE(list.localCardsArray());
  // Give the built-in cards two product ids, as two packs would.
  auto& cards = const_cast<pose::VXCardList&>(*list.localCardsArray());
  // The const_cast is the only way in to change the product ids of cards the list already holds.
  cards[0]->setProductId("Q");
  cards[1]->setProductId("P");
  cards[2]->setProductId("Q");

  auto make = [](const char* id, const char* product) {
    auto c = std::make_shared<pose::VXCardObject>();
    c->setPsId(id);
    c->setProductId(product);
    return c;
  };
  // An empty download list changes nothing.
  list.addDownloadCards({});
  EXPECT_EQ(ids(list), (std::vector<std::string>{"q1@Q", "p1@P", "q2@Q"})) << "an empty list does nothing";

  list.addDownloadCards({make("pA", "P"), make("pB", "P")});
  EXPECT_EQ(ids(list), (std::vector<std::string>{"pA@P", "pB@P", "q1@Q", "q2@Q"}));

  list.addDownloadCards({make("pC", "P")});
  EXPECT_EQ(ids(list), (std::vector<std::string>{"pC@P", "q1@Q", "q2@Q"}));
}

// With no built-in cards the list starts unset, and the first download creates it holding just
// that card.
TEST_F(PackListTest, FirstDownloadIntoAnUnsetList) {
  packtest::ScopedBundle bundle({});
  pose::VXMyPackObject list;
  auto c = std::make_shared<pose::VXCardObject>();
  c->setPsId("x");
  c->setProductId("X");
  list.addDownloadCards({c});
  EXPECT_EQ(ids(list), (std::vector<std::string>{"x@X"}));
}

}  // namespace
