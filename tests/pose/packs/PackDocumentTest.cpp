// Pack documents read through VXPackObject and VXPosePack: the element rules,
// character data, entities, malformed tails and the one-report rule.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PackFixture.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "pose/packs/VXPackObject.h"
#include "pose/packs/VXPosePack.h"

using packtest::card;
using packtest::document;
using Text = std::optional<std::string>;

namespace {

// One expected card, field by field. An unset Text means the parsed card must leave that field
// unset, so the table tells an absent value apart from an empty one.
struct CardView {
  Text psId, pgpPath, front, rate, productId, imageUrl, width, height;
};

// One table row: the XML text, the product id passed to loadXml, the cards expected in order, and
// whether the single report must carry an error.
struct DocumentCase {
  const char* name;
  std::string xml;
  Text productId;
  std::vector<CardView> cards;
  bool fails;
};

// Each test gets its own temp folder and an empty ScopedBundle as the main bundle, so bundle
// lookups find no packs.
class PackDocumentTest : public vxtest::VexloTest {
 protected:
  // Reads `xml` and returns the reports it produced.
  std::vector<Text> read(pose::VXPackObject& pack, const std::string& xml, const Text& productId) {
    // Every call writes to the same file, so each read overwrites the document of the one before.
    std::string path = dir.file("pack.xml");
    (void)plat::writeFileAtomically(path, xml);
    std::vector<Text> reports;
    // The receiver is set before loading so that the report loadXml sends is collected, whether
    // the load succeeds or fails.
    pack.setReportReceiver([&](const Text& e) { reports.push_back(e); });
    // The product id given here is stamped on every card and overwrites any productId element,
    // even when it is unset, as the fourth row shows.
    pack.loadXml(path, productId);
    return reports;
  }
  vxtest::TempDir dir;
  packtest::ScopedBundle bundle{{}};
};

const std::vector<DocumentCase>& documentCases() {
  // A function-local static, so the table is built once, on first use.
  static const std::vector<DocumentCase> cases = {
      {"card with picture, flags and archive",
       document(card("p1", "girls/p1.pgp", "bundle://c1.png", "<front>true</front><rate>true</rate>")),
       "P",
       {{"p1", "girls/p1.pgp", "true", "true", "P", "bundle://c1.png", "200", "280"}},
       false},
      {"card without picture keeps an empty picture record",
       document(card("p2", "bundle://p2.pgp")), "P",
       {{"p2", "bundle://p2.pgp", {}, {}, "P", {}, {}, {}}}, false},
      {"text element pgpPath without src gives no path",
       document("<carditem><pgpPath>x.pgp</pgpPath><psId>p3</psId></carditem>"), "P",
       {{"p3", {}, {}, {}, "P", {}, {}, {}}}, false},
      {"productId element is overwritten, also by an unset id",
       document(card("p4", "a.pgp", "", "<productId>other</productId>")), {},
       {{"p4", "a.pgp", {}, {}, {}, {}, {}, {}}}, false},
      {"img attributes missing give unset fields",
       document("<carditem><img src=\"u.png\"/><psId>p5</psId></carditem>"), "P",
       {{"p5", {}, {}, {}, "P", "u.png", {}, {}}}, false},
      {"text split by an entity keeps its last piece",
       document(card("a&amp;b", "a.pgp") + card("&#65;bc", "b.pgp")), "P",
       {{"b", "a.pgp", {}, {}, "P", {}, {}, {}}, {"bc", "b.pgp", {}, {}, "P", {}, {}, {}}}, false},
      {"empty text element sets nothing",
       document(card("", "a.pgp", "", "<psId></psId><front></front>")), "P",
       {{{}, "a.pgp", {}, {}, "P", {}, {}, {}}}, false},
      {"unknown elements and an imageObject text are ignored",
       document(card("p6", "a.pgp", "u.png", "<imageObject>x</imageObject><color>red</color><br/>")), "P",
       {{"p6", "a.pgp", {}, {}, "P", "u.png", "200", "280"}}, false},
      {"elements outside a card act on nothing",
       document("<psId>lost</psId><img src=\"lost.png\"/>" + card("p7", "a.pgp")), "P",
       {{"p7", "a.pgp", {}, {}, "P", {}, {}, {}}}, false},
      {"a second carditem start drops the unfinished card",
       document("<carditem><psId>half</psId>" + card("p8", "a.pgp") + "</carditem>"), "P",
       {{"p8", "a.pgp", {}, {}, "P", {}, {}, {}}}, false},
      {"malformed tail keeps the cards completed before it",
       "<Pack>" + card("p9", "a.pgp") + card("p10", "b.pgp") + "<carditem><psId>x</psI", "P",
       {{"p9", "a.pgp", {}, {}, "P", {}, {}, {}}, {"p10", "b.pgp", {}, {}, "P", {}, {}, {}}}, true},
      {"undeclared entity is an error, not an expansion",
       document(card("p11", "a.pgp") + card("&boom;", "b.pgp")), "P",
       {{"p11", "a.pgp", {}, {}, "P", {}, {}, {}}}, true},
      {"internal entity is never expanded",
       "<!DOCTYPE Pack [<!ENTITY e \"boom\">]><Pack>" + card("&e;", "a.pgp") + "</Pack>", "P",
       {}, true},
      {"external entity is never read",
       "<!DOCTYPE Pack [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><Pack>" + card("&x;", "a.pgp") + "</Pack>",
       "P", {}, true},
      {"archive paths leaving their folder are refused",
       document(card("up", "../../etc/x.pgp") + card("abs", "/etc/x.pgp") + card("bundleup", "bundle://../x.pgp") +
                card("dots", "girls/../girls/d.pgp") + card("ok", "girls/ok.pgp")),
       "P", {{"ok", "girls/ok.pgp", {}, {}, "P", {}, {}, {}}}, false},
      {"empty document", "", "P", {}, true},
  };
  return cases;
}

// A fresh VXPackObject per row keeps cards from carrying over between rows, and the traced name
// identifies the failing case.
TEST_F(PackDocumentTest, DocumentTable) {
  for (const auto& c : documentCases()) {
    SCOPED_TRACE(c.name);
    pose::VXPackObject pack;
    auto reports = read(pack, c.xml, c.productId);
    // Each load sends exactly one report. An unset Text means success, and a set one holds the
    // error text.
    ASSERT_EQ(reports.size(), 1u) << "exactly one report per document";
    EXPECT_EQ(reports[0].has_value(), c.fails) << reports[0].value_or("");
    if (c.fails) {
      // A failing document must also say why, so its message may not be empty.
      EXPECT_FALSE(reports[0]->empty());
    }
    // Failing rows still compare cards, because parsing keeps the cards completed before the
    // error: p9 and p10 survive the cut-off third card.
    ASSERT_EQ(pack.cards().size(), c.cards.size());
    for (size_t i = 0; i < c.cards.size(); ++i) {
      const auto& got = pack.cards()[i];
      const auto& want = c.cards[i];
      EXPECT_EQ(got->psId(), want.psId) << i;
      EXPECT_EQ(got->pgpPath(), want.pgpPath) << i;
      EXPECT_EQ(got->front(), want.front) << i;
      EXPECT_EQ(got->rate(), want.rate) << i;
      EXPECT_EQ(got->productId(), want.productId) << i;
      // Every card has an image record, even one without an img element. Expected width and height
      // are "200" and "280" because card() always writes those attributes.
      ASSERT_NE(got->imageObject(), nullptr);
      EXPECT_EQ(got->imageObject()->imageUrl(), want.imageUrl) << i;
      EXPECT_EQ(got->imageObject()->width(), want.width) << i;
      EXPECT_EQ(got->imageObject()->height(), want.height) << i;
    }
  }
}

TEST_F(PackDocumentTest, SecondDocumentReplacesTheCardsAndMissingFileIsReportedOnce) {
  pose::VXPackObject pack;
  ASSERT_EQ(read(pack, document(card("a", "a.pgp") + card("b", "b.pgp")), "P").size(), 1u);
  // The second load with product "Q" replaces both earlier cards instead of appending, which
  // leaves only c@Q.
  ASSERT_EQ(read(pack, document(card("c", "c.pgp")), "Q").size(), 1u);
  ASSERT_EQ(pack.cards().size(), 1u);
  EXPECT_EQ(pack.cards()[0]->psId(), Text("c"));
  EXPECT_EQ(pack.cards()[0]->productId(), Text("Q"));

  // A new receiver, so the two failed loads below report into this test's own vector.
  std::vector<Text> reports;
  pack.setReportReceiver([&](const Text& e) { reports.push_back(e); });
  // LogCapture records log lines written while it lives, which lets the test check the message
  // naming the path that could not be opened.
  plat::LogCapture log;
  pack.loadXml(dir.file("missing.xml"), "P");
  EXPECT_TRUE(log.contains("VXPackObject: cannot open " + dir.file("missing.xml"))) << "why it could not be read";
  // An unset path is a failure too and sends its own report, which brings the count to two.
  pack.loadXml(std::nullopt, "P");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[0] && !reports[0]->empty());
  EXPECT_TRUE(reports[1] && !reports[1]->empty());
  // Neither failed load clears the card from the second document.
  EXPECT_EQ(pack.cards().size(), 1u) << "a missing file leaves the cards as they were";
}

// packIds stays unset when a fresh pack reads no id, rather than becoming an empty list.
TEST_F(PackDocumentTest, ProductIdLists) {
  struct Case {
    const char* name;
    std::string xml;
    std::optional<std::vector<std::string>> ids;
  };
  const std::vector<Case> cases = {
      {"ids in order", "<list><packproductId>a</packproductId><x>no</x><packproductId>b</packproductId></list>",
       std::vector<std::string>{"a", "b"}},
      {"empty element adds nothing", "<list><packproductId></packproductId></list>", std::nullopt},
      {"malformed tail keeps the ids before it", "<list><packproductId>a</packproductId><packproductId>b",
       std::vector<std::string>{"a"}},
      {"nested text keeps the last piece", "<list><packproductId>a&amp;b</packproductId></list>",
       std::vector<std::string>{"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)plat::writeFileAtomically(dir.file("ids.xml"), c.xml);
    // A new VXPosePack per case, reading ids.xml as rewritten for that case.
    pose::VXPosePack pack;
    pack.loadXml(dir.file("ids.xml"));
    EXPECT_EQ(pack.packIds(), c.ids);
  }
  // A second document empties the list first; a missing file keeps it.
  pose::VXPosePack pack;
  (void)plat::writeFileAtomically(dir.file("one.xml"), "<l><packproductId>a</packproductId></l>");
  (void)plat::writeFileAtomically(dir.file("none.xml"), "<l></l>");
  pack.loadXml(dir.file("one.xml"));
  // A missing file leaves the ids from one.xml in place.
  pack.loadXml(dir.file("missing.xml"));
  EXPECT_EQ(pack.packIds(), (std::vector<std::string>{"a"}));
  // A successful read on a pack that already had ids empties the list but leaves it set. So this
  // compares against an empty vector, whereas a fresh pack that finds no id stays unset.
  pack.loadXml(dir.file("none.xml"));
  EXPECT_EQ(pack.packIds(), std::vector<std::string>{});
}

}  // namespace
