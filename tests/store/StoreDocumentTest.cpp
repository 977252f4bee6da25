// The catalogue document's rules, as a table of documents.

#include <gtest/gtest.h>

#include "platform/ui/Screen.h"
#include "pose/packs/VXImageObject.h"
#include "store/VXPictureSize.h"
#include "store/catalog/VXStoreDocument.h"
#include "store/catalog/VXStoreObject.h"

namespace {

// Stub pack lister: only "bundle.xml" lists products, and every other pack lists none, so an
// entry's bundle status depends only on its pack's name.
std::vector<std::string> storeDocumentTestPackList(const std::string& pack) {
  if (pack == "bundle.xml") return {"a", "b"};
  return {};
}

// Wraps the body in html and body elements, parses it in the given language (French by default),
// records a failed parse as a test failure rather than stopping, and returns whatever list the
// document holds.
store::VXStoreList storeDocumentTestParse(const std::string& body, const std::string& lang = "fr") {
  store::VXStoreDocument doc(lang, storeDocumentTestPackList);
  EXPECT_TRUE(doc.parse("<html><body>" + body + "</body></html>").ok());
  return doc.storeList();
}

TEST(StoreDocumentTest, LanguageTextsFollowDocumentOrder) {
  struct Case {
    const char* body;
    const char* name;
    const char* description;
  };
  // Each case is parsed in French. The expected name is whichever of the French or English texts
  // comes later in the document, so "Filles" wins only when it follows "Girls". A name with only a
  // German text reads as empty.
  const Case cases[] = {
      {"<Product id='p'><name><en>Girls</en><fr>Filles</fr></name></Product>", "Filles", nullptr},
      {"<Product id='p'><name><fr>Filles</fr><en>Girls</en></name></Product>", "Girls", nullptr},
      {"<Product id='p'><name><de>Mädchen</de><en>Girls</en></name><description><de>x</de></description></Product>",
       "Girls", "Girls"},
      {"<Product id='p'><name><de>Mädchen</de></name></Product>", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto list = storeDocumentTestParse(c.body);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name().value_or(""), c.name);
    // Only cases that give a description check it.
    if (c.description) {
      EXPECT_EQ(list[0]->description(), c.description);
    }
  }
}

TEST(StoreDocumentTest, FieldsPicturesCountsAndBundles) {
  auto list = storeDocumentTestParse(
      "<Products><Product id='one'>\n  <pack>one.xml</pack>\n  <verson>2.1</verson><count>12</count>"
      "<downloadurl>http://h/one.zip</downloadurl><rate>true</rate><unknown>x</unknown>"
      "<bigbox><img src='http://h/b.png' width='120' height='90'/></bigbox>"
      "<smallbox><img src='http://h/s.png'/></smallbox></Product>"
      "<ProductPack id='bundle'><pack>bundle.xml</pack></ProductPack>"
      "<ProductPack id='empty'><pack>nothing.xml</pack></ProductPack></Products>");
  // Three entries: the one Product and both ProductPacks, including the pack whose lister returns
  // nothing.
  ASSERT_EQ(list.size(), 3u);
  const auto& one = *list[0];
  EXPECT_EQ(one.productId(), "one");
  EXPECT_EQ(one.pack(), "one.xml");
  EXPECT_EQ(one.verson(), "2.1");
  EXPECT_EQ(one.count(), 12);
  EXPECT_EQ(one.downloadurl(), "http://h/one.zip");
  EXPECT_EQ(one.rate(), "true");
  EXPECT_EQ(one.bigbox().imageUrl(), "http://h/b.png");
  EXPECT_EQ(one.bigbox().width(), "120");
  EXPECT_EQ(one.smallbox().imageUrl(), "http://h/s.png");
  // An img with no width attribute leaves the width unset, and a box element that is absent
  // (openbox) leaves its URL unset.
  EXPECT_FALSE(one.smallbox().width());
  EXPECT_FALSE(one.openbox().imageUrl());
  EXPECT_EQ(list[1]->packProductsIds(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(list[1]->isBundle());
  // "nothing.xml" lists no products, so that entry is not a bundle even though it is a
  // ProductPack.
  EXPECT_FALSE(list[2]->isBundle());
}

TEST(StoreDocumentTest, ProductsStartsTheListAfreshAndErrorsKeepWhatWasRead) {
  // A null pack lister is enough here because no ProductPack appears.
  store::VXStoreDocument doc("en", nullptr);
  ASSERT_TRUE(doc.parse("<Products><Product id='a'/><Product id='b'/></Products>").ok());
  // A second Products element starts the list afresh, so one entry remains rather than three.
  ASSERT_TRUE(doc.parse("<Products><Product id='c'/></Products>").ok());
  ASSERT_EQ(doc.storeList().size(), 1u);
  // 'e' is never closed, so the parse fails. The list is still replaced by what was read before
  // the error, which is just 'd'.
  EXPECT_FALSE(doc.parse("<Products><Product id='d'/><Product id='e'>").ok());
  ASSERT_EQ(doc.storeList().size(), 1u);
  EXPECT_EQ(doc.storeList()[0]->productId(), "d");
  // No entity is expanded and nothing outside the bytes is read.
  EXPECT_FALSE(doc.parse("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Products><Product id='&e;'/></Products>").ok());
}

TEST(StoreDocumentTest, OwnedPacksAndBundlesMoveToTheEndInOrder) {
  auto list = storeDocumentTestParse(
      "<Products>"
      "<Product id='a'><pack>a.xml</pack><verson>1</verson></Product>"
      "<ProductPack id='bundle'><pack>bundle.xml</pack></ProductPack>"
      "<Product id='b'><pack>b.xml</pack><verson>1</verson></Product>"
      "<Product id='c'><pack>c.xml</pack><verson>2</verson></Product>"
      "<Product id='d'><pack>d.xml</pack><verson>1</verson></Product></Products>");
  // Records say which entries are owned: 'b' and 'a' match pack and version. 'c' is older than the
  // catalogue's version 2, and 'd' names another pack, so neither counts. The owned entries and
  // the bundle move to the end in catalogue order (a, bundle, b), not record order, giving c, d,
  // a, bundle, b.
  plat::Array records{
      plat::Dictionary{{"verson", "1"}, {"pack", "b.xml"}, {"productId", "b"}},
      plat::Dictionary{{"verson", "1"}, {"pack", "c.xml"}, {"productId", "c"}},  // older than the catalogue's
      plat::Dictionary{{"verson", "1"}, {"pack", "a.xml"}, {"productId", "a"}},
      plat::Dictionary{{"verson", "1"}, {"pack", "other.xml"}, {"productId", "d"}},
  };
  store::moveOwnedToEnd(list, records);
  std::vector<std::string> ids;
  for (const auto& e : list) ids.push_back(*e->productId());
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "d", "a", "bundle", "b"}));
}

TEST(StoreDocumentTest, KeyValueFillingIgnoresWhatIsNoField) {
  store::VXStoreObject e;
  e.setValueForKey(plat::Value("girls.xml"), "pack");
  // An unknown key is ignored without error.
  e.setValueForKey(plat::Value("x"), "nosuchfield");
  // A plain string for a picture field leaves the picture unset; only a dictionary fills it, as
  // the next call shows.
  e.setValueForKey(plat::Value("a string"), "bigbox");
  EXPECT_FALSE(e.bigbox().imageUrl());
  e.setValueForKey(plat::Dictionary{{"imageUrl", "bundle://box.png"}, {"width", "120"}}, "bigbox");
  EXPECT_EQ(e.bigbox().imageUrl(), "bundle://box.png");
  EXPECT_EQ(e.bigbox().width(), "120");
  EXPECT_EQ(e.pack(), "girls.xml");
}

// Picture sizes come from the content server: whatever their text, boxes
// and cards are shown within the screen (each side at most the screen's)
// and large enough to see and tap.
TEST(StoreDocumentTest, PictureSizesAreHeldToTheScreen) {
  const plat::Rect screen = plat::Screen::main().bounds();
  // Smallest side a shown picture may have. Since "20" maps to it, it is larger than 20.
  const double least = pose::VXImageObject::kMinLength;
  const struct {
    std::optional<std::string> text;
    double width, height;  // the screen's side stands for "at most"
  } cases[] = {
      {"120", 120, 120},
      {"120.5px", 120.5, 120.5},
      {"400", screen.width(), 400},
      {"9999999", screen.width(), screen.height()},
      {"1e308", screen.width(), screen.height()},
      {"2147483648", screen.width(), screen.height()},
      {"1e400", least, least},
      {"inf", least, least},
      {"20", least, least},
      {"0", least, least},
      {"-1", least, least},
      {"nan", least, least},
      {"NaN", least, least},
      {"abc", least, least},
      {"", least, least},
      {std::nullopt, least, least},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    pose::VXImageObject image;
    // Width and height get the same text, so each case tests both sides together.
    image.setWidth(c.text);
    image.setHeight(c.text);
    EXPECT_EQ(store::shownPictureSize(image), (plat::Size{c.width, c.height}));
  }
}

}  // namespace
