// The catalogue's load, refresh and new-mark decisions against the loopback
// content server, on the virtual clock.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "net/NetDownloadFiles.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/UserDefaults.h"
#include "platform/net/UrlRequest.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/StoreStage.h"
#include "store/VXBigPackCarousel.h"
#include "store/catalog/StoreCatalogueScreens.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"

namespace {

constexpr const char* kCatalogue = "/vexlo_pro_store.zip";
constexpr const char* kOldDocument =
    "<Products><Product id=\"old.pack\"><pack>old.xml</pack><verson>0.9</verson></Product></Products>";

class StoreCatalogueFlowTest : public ::testing::Test {
 protected:
  storetest::StoreStage stage;
  std::shared_ptr<store::VXStoreInstance> catalogue;

  void TearDown() override {
    if (catalogue) settle();
    catalogue.reset();
  }

  void make() { catalogue = store::VXStoreInstance::create(stage.baseUrl(), "fr"); }
  // What entering the store does for the catalogue: the store screen's big
  // row decides whether to fetch it.
  void enterStore() {
    auto previous = store::VXStoreInstance::setShared(catalogue);
    (void)store::VXBigPackCarousel::create(plat::Rect(0, 100, 320, 220), {});
    store::VXStoreInstance::setShared(previous);
  }
  // What showing the store's entries does: the big row counts them, and
  // with entries there the catalogue's date counts as seen.
  void showEntries() {
    auto previous = store::VXStoreInstance::setShared(catalogue);
    auto row = store::VXBigPackCarousel::create(plat::Rect(0, 100, 320, 220), {});
    (void)row->numberOfItemsInCarousel(*row);
    store::VXStoreInstance::setShared(previous);
  }
  // Lets the 2.0 s start-up delay pass and every request, unpack and parse end.
  void launch() {
    make();
    stage.env.loop().advance(store::VXStoreInstance::kLoadDelay);
    settle();
  }
  void settle() {
    ASSERT_TRUE(stage.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
    stage.drain();
    ASSERT_TRUE(stage.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
  }
  plat::UserDefaults& defaults() { return plat::UserDefaults::standard(); }
  double now() { return stage.env.clock().wallNow(); }
  void unpackedAgo(double seconds) {
    ASSERT_TRUE(plat::makeDirectories(pose::VXStoreLayout::catalogueFolder()));
    ASSERT_TRUE(plat::writeFileAtomically(store::VXStoreInstance::storeDocumentPath(), kOldDocument).ok());
    defaults().setObject(plat::Value(plat::Date{now() - seconds}), "xmlDownloadDate");
  }
  std::string document() { return plat::readFile(store::VXStoreInstance::storeDocumentPath()).value_or(""); }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& e : catalogue->storeList()) out.push_back(e->productId().value_or(""));
    return out;
  }
};

TEST_F(StoreCatalogueFlowTest, FirstLaunchDownloadsUnpacksParsesAndShowsTheNewMark) {
  launch();
  EXPECT_EQ(stage.requestsFor(kCatalogue), 1u);
  EXPECT_EQ(defaults().stringForKey("NewStore-Last-Modified"), "Sat, 12 Dec 2026 10:00:00 GMT");
  EXPECT_EQ(stage.home->marks, std::vector<bool>{true});
  EXPECT_NE(document().find("org.vexlo.store.girls"), std::string::npos);
  EXPECT_EQ(ids(), (std::vector<std::string>{"org.vexlo.store.girls", "org.vexlo.store.couples",
                                             "org.vexlo.store.kids", "org.vexlo.store.bundle"}));
  auto bundle = catalogue->getStoreObjectByProductId("org.vexlo.store.bundle");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->packProductsIds().size(), 3u);
  EXPECT_EQ(catalogue->getStoreObjectIndex(0)->name(), "Filles");
  EXPECT_EQ(stage.home->reports, std::vector<std::string>{"<nil>"});
  auto date = defaults().dateForKey("xmlDownloadDate");
  ASSERT_TRUE(date);
  EXPECT_NEAR(date->secondsSince1970, now(), 1);
  EXPECT_FALSE(plat::fileExists(pose::VXStoreLayout::storeFolder() + "/xml_temp.zip"));
}

// The catalogue reaches the screens only through the registered receiver:
// with another registered, the home screen on the stack hears nothing.
class RecordingCatalogueScreens final : public store::StoreCatalogueScreens {
 public:
  void parseStoreXmlFinished(const std::optional<std::string>& message) override {
    calls.push_back("finished " + message.value_or("<nil>"));
  }
  void showStoreNewMark() override { calls.push_back("new mark"); }
  bool isReviewingApp() const override { return false; }
  bool isStoreScreenOnTop() const override { return false; }
  std::vector<std::string> calls;
};

TEST_F(StoreCatalogueFlowTest, ReportsGoOnlyToTheRegisteredScreens) {
  auto recording = std::make_shared<RecordingCatalogueScreens>();
  auto previous = store::VXStoreInstance::setScreens(recording);
  launch();
  store::VXStoreInstance::setScreens(previous);
  EXPECT_EQ(recording->calls, (std::vector<std::string>{"new mark", "finished <nil>"}));
  EXPECT_TRUE(stage.home->marks.empty());
  EXPECT_TRUE(stage.home->reports.empty());
}

TEST_F(StoreCatalogueFlowTest, AgeOfTheLastUnpackDecidesTheDownloadAtLaunch) {
  struct Case {
    double age;
    bool newMarkPending;
    size_t requests;
    bool unpacked;
  };
  for (const Case& c : {Case{23 * 3600, true, 0, false}, Case{25 * 3600, false, 1, false},
                       Case{25 * 3600, true, 1, true}, Case{86400, false, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "age " << c.age << " pending " << c.newMarkPending);
    storetest::StoreStage local;
    unpackedAgo(c.age);
    // A pending mark means the user has not seen the server's catalogue yet;
    // the one in place is the one seen.
    const char* seen = c.newMarkPending ? "Thu, 10 Dec 2026 10:00:00 GMT" : "Sat, 12 Dec 2026 10:00:00 GMT";
    defaults().setObject(plat::Value(seen), "Store-Last-Modified");
    defaults().setObject(plat::Value(seen), "InPlaceStore-Last-Modified");
    if (c.newMarkPending) defaults().setObject(plat::Value("Sat, 12 Dec 2026 10:00:00 GMT"), "NewStore-Last-Modified");
    catalogue = store::VXStoreInstance::create(local.baseUrl(), "en");
    local.env.loop().advance(store::VXStoreInstance::kLoadDelay);
    ASSERT_TRUE(local.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
    local.drain();
    ASSERT_TRUE(local.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
    EXPECT_EQ(local.requestsFor(kCatalogue), c.requests);
    // The local parse always runs; a fresh unpack parses the new document.
    EXPECT_EQ(document().find("org.vexlo.store.girls") != std::string::npos, c.unpacked);
    if (c.age < 86400) {
      EXPECT_EQ(local.home->marks, std::vector<bool>{true});
    }
    EXPECT_FALSE(catalogue->storeList().empty());
    catalogue.reset();
  }
}

TEST_F(StoreCatalogueFlowTest, ReturnToForegroundDownloadsOnlyWhenStrictlyOlderThanADay) {
  unpackedAgo(3600);
  launch();
  ASSERT_EQ(stage.requestsFor(kCatalogue), 0u);
  defaults().setObject(plat::Value(plat::Date{now() - 86400}), "xmlDownloadDate");
  catalogue->applicationWillEnterForeground();
  settle();
  EXPECT_EQ(stage.requestsFor(kCatalogue), 0u);
  defaults().setObject(plat::Value(plat::Date{now() - 86401}), "xmlDownloadDate");
  stage.home->reviewing = true;
  catalogue->applicationWillEnterForeground();
  settle();
  EXPECT_EQ(stage.requestsFor(kCatalogue), 0u);
  stage.home->reviewing = false;
  catalogue->applicationWillEnterForeground();
  settle();
  EXPECT_EQ(stage.requestsFor(kCatalogue), 1u);
}

// The seen date decides the mark; what is in place decides the unpack: a
// catalogue is left unpacked only when the one in place is of the date the
// server gives.
TEST_F(StoreCatalogueFlowTest, LastModifiedSameDifferentOrAbsent) {
  struct Case {
    const char* header;
    bool mark;
    bool unpacked;
    std::optional<std::string> pending;
    std::optional<std::string> inPlace = "Sat, 12 Dec 2026 10:00:00 GMT";
  };
  const std::string seen = "Sat, 12 Dec 2026 10:00:00 GMT";
  for (const Case& c : {Case{"Sat, 12 Dec 2026 10:00:00 GMT", false, false, std::nullopt},
                       Case{"Sun, 13 Dec 2026 01:00:00 GMT", true, true, "Sun, 13 Dec 2026 01:00:00 GMT"},
                       // No header: nothing tells old from new, so no mark
                       // that would never go, and the catalogue still updates.
                       Case{"", false, true, std::nullopt},
                       // The seen date, but another catalogue in place (the
                       // server went back to an older date), or one of no
                       // known date.
                       Case{"Sat, 12 Dec 2026 10:00:00 GMT", false, true, std::nullopt,
                            "Sun, 13 Dec 2026 01:00:00 GMT"},
                       Case{"Sat, 12 Dec 2026 10:00:00 GMT", false, true, std::nullopt, std::nullopt}}) {
    SCOPED_TRACE(testing::Message() << c.header << " over " << c.inPlace.value_or("<none>"));
    storetest::StoreStage local;
    local.setLastModified(c.header);
    unpackedAgo(2 * 86400);
    defaults().setObject(plat::Value(seen), "Store-Last-Modified");
    if (c.inPlace) defaults().setObject(plat::Value(*c.inPlace), "InPlaceStore-Last-Modified");
    catalogue = store::VXStoreInstance::create(local.baseUrl(), "en");
    local.env.loop().advance(store::VXStoreInstance::kLoadDelay);
    ASSERT_TRUE(local.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
    local.drain();
    ASSERT_TRUE(local.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
    EXPECT_EQ(!local.home->marks.empty(), c.mark);
    EXPECT_EQ(document().find("org.vexlo.store.girls") != std::string::npos, c.unpacked);
    EXPECT_EQ(defaults().stringForKey("NewStore-Last-Modified"), c.pending);
    EXPECT_FALSE(plat::fileExists(pose::VXStoreLayout::storeFolder() + "/xml_temp.zip"));
    catalogue.reset();
  }
}

TEST_F(StoreCatalogueFlowTest, FailedDownloadsKeepTheOldCatalogueAndSayWhy) {
  // Each failure says what happened; the log keeps the technical reason.
  struct Case {
    const char* what;
    vxtest::LoopbackResponse response;
    const char* report;
    const char* logged;
    bool networkUp = true;
  };
  vxtest::LoopbackResponse empty;
  empty.headers.push_back({"Last-Modified", "Sun, 13 Dec 2026 01:00:00 GMT"});
  vxtest::LoopbackResponse garbage = vxtest::LoopbackResponse::text("this is no zip archive");
  garbage.headers.push_back({"Last-Modified", "Sun, 13 Dec 2026 01:00:00 GMT"});
  // A hostile archive: a good document beside an entry that leaves the store.
  vxtest::LoopbackResponse escaping;
  escaping.body = storegen::zipArchive(
      {{"vexlo_pro_store/store.html", "<Products><Product id='evil'/></Products>"}, {"../../outside.txt", "evil"}});
  escaping.headers.push_back({"Last-Modified", "Sun, 13 Dec 2026 01:00:00 GMT"});
  // A pack document whose name is longer than any file system takes.
  vxtest::LoopbackResponse longName;
  longName.body = storegen::zipArchive({{"vexlo_pro_store/store.html", "<Products><Product id='long'/></Products>"},
                                        {"vexlo_pro_store/" + std::string(300, 'l') + ".xml", "<Pack/>"}});
  longName.headers.push_back({"Last-Modified", "Sun, 13 Dec 2026 01:00:00 GMT"});
  vxtest::LoopbackResponse cut = vxtest::LoopbackResponse::text(std::string(50000, 'c'));
  cut.closeAfterBodyBytes = 1000;
  for (const Case& c :
       {Case{"not found", vxtest::LoopbackResponse::text("no such file", 404), "File does not exist!", "answered 404"},
        Case{"server error", vxtest::LoopbackResponse::text("oops", 500), "The store could not be read", "answered 500"},
        Case{"empty", empty, "File does not exist!", "answered 200"},
        Case{"not a zip", garbage, "The store could not be read", "not a zip archive"},
        Case{"escaping entry", escaping, "The store could not be read", "entry escapes target folder"},
        Case{"a name too long", longName, "A name in the store is too long for this disk.",
             "an entry's name is longer than a file name may be: File name too long"},
        Case{"cut connection", cut, "The download stopped. Try again.", "A connection failure occurred"},
        Case{"cut connection, no network", cut, "No connection", "A connection failure occurred", false}}) {
    SCOPED_TRACE(c.what);
    plat::LogCapture log;
    storetest::StoreStage local;
    local.setNetworkUp(c.networkUp);
    local.answer(kCatalogue, c.response);
    unpackedAgo(2 * 86400);
    const double before = defaults().dateForKey("xmlDownloadDate")->secondsSince1970;
    catalogue = store::VXStoreInstance::create(local.baseUrl(), "en");
    local.env.loop().advance(store::VXStoreInstance::kLoadDelay);
    ASSERT_TRUE(local.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
    local.drain();
    ASSERT_TRUE(local.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
    EXPECT_EQ(document(), kOldDocument);
    EXPECT_EQ(defaults().dateForKey("xmlDownloadDate")->secondsSince1970, before);
    EXPECT_NE(std::find(local.home->reports.begin(), local.home->reports.end(), c.report), local.home->reports.end());
    EXPECT_TRUE(log.contains(c.logged));
    ASSERT_EQ(catalogue->storeList().size(), 1u);
    EXPECT_EQ(catalogue->storeList()[0]->productId(), "old.pack");
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(pose::VXStoreLayout::storeFolder(), ec))
      EXPECT_EQ(item.path().filename(), "vexlo_pro_store");
    EXPECT_FALSE(plat::fileExists(pose::VXStoreLayout::storeFolder() + "/../../outside.txt"));
    EXPECT_FALSE(plat::fileExists(pose::VXStoreLayout::storeFolder() + "/../outside.txt"));
    catalogue.reset();
  }
}

// A content server that takes no connection (a name that does not resolve,
// a server that is down) is a store that could not be reached while the
// network is up, and "No connection" only while there is none.
TEST_F(StoreCatalogueFlowTest, AServerThatTakesNoConnectionIsAStoreThatCouldNotBeReached) {
  for (bool networkUp : {true, false}) {
    SCOPED_TRACE(networkUp ? "network up" : "no network");
    storetest::StoreStage local;
    local.setNetworkUp(networkUp);
    const std::string closed = local.baseUrl();
    local.server.stop();  // the port stays named but refuses
    catalogue = store::VXStoreInstance::create(closed, "en");
    local.env.loop().advance(store::VXStoreInstance::kLoadDelay);
    ASSERT_TRUE(local.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
    local.drain();
    EXPECT_EQ(local.home->reports,
              std::vector<std::string>{networkUp ? "The store could not be reached" : "No connection"});
    catalogue.reset();
  }
}

// A catalogue document the parser refuses is "could not be read", with the
// parser's own error in the log; only a document that is not there is a
// missing file. Nothing of a refused document is kept: the entries read
// before the error do not replace the list.
TEST_F(StoreCatalogueFlowTest, UnreadableDocumentSaysSoAndLogsTheParsersError) {
  unpackedAgo(3600);
  make();
  catalogue->parserLocalStoreXml();
  settle();
  ASSERT_EQ(ids(), std::vector<std::string>{"old.pack"});
  stage.home->reports.clear();
  const std::string broken = store::VXStoreInstance::storeDocumentPath() + ".broken";
  ASSERT_TRUE(plat::writeFileAtomically(broken, "<Products><Product id='a'></Product><Product id='b'></Products>").ok());
  plat::LogCapture log;
  catalogue->parseStoreList(broken);
  settle();
  EXPECT_EQ(stage.home->reports, std::vector<std::string>{"The store could not be read"});
  EXPECT_EQ(ids(), std::vector<std::string>{"old.pack"});
  ASSERT_TRUE(log.contains("VXStoreInstance: the catalogue document was not read: "));
  stage.home->reports.clear();
  catalogue->parseStoreList(broken + ".gone");
  settle();
  EXPECT_EQ(stage.home->reports, std::vector<std::string>{"File does not exist!"});
}

// A catalogue is taken whole or not at all. An archive whose document
// breaks off at an undefined entity after four products is refused: nothing
// of it reaches the list or the disk, and the catalogue in hand (or none)
// stays. Entering the store fetches it again, and it is refused again.
TEST_F(StoreCatalogueFlowTest, ARefusedCatalogueLeavesNothingOfItselfOnEveryVisit) {
  std::string document = storegen::storeDocument(storegen::defaultCatalogue(), stage.baseUrl());
  document.insert(document.find("<ProductPack"), "<Product id=\"evil\"><name>&nosuch;</name></Product>\n");
  vxtest::LoopbackResponse refused;
  refused.body = storegen::zipArchive({{"vexlo_pro_store/store.html", document}});
  refused.headers.push_back({"Last-Modified", "Sun, 13 Dec 2026 01:00:00 GMT"});
  for (bool oldCatalogue : {true, false}) {
    SCOPED_TRACE(oldCatalogue ? "with a catalogue in hand" : "without a catalogue");
    storetest::StoreStage local;
    local.answer(kCatalogue, refused);
    if (oldCatalogue) unpackedAgo(2 * 86400);
    ASSERT_TRUE(plat::makeDirectories(pose::VXStoreLayout::storeFolder()));
    const auto before = storetest::filesBelow(pose::VXStoreLayout::storeFolder());
    const auto date = defaults().dateForKey("xmlDownloadDate");
    catalogue = store::VXStoreInstance::create(local.baseUrl(), "en");
    local.env.loop().advance(store::VXStoreInstance::kLoadDelay);
    for (size_t visit = 1; visit <= 2; ++visit) {
      SCOPED_TRACE(visit);
      if (visit > 1) enterStore();
      ASSERT_TRUE(local.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
      local.drain();
      EXPECT_EQ(local.requestsFor(kCatalogue), visit);
      ASSERT_FALSE(local.home->reports.empty());
      EXPECT_EQ(local.home->reports.back(), "The store could not be read");
      EXPECT_EQ(ids(), oldCatalogue ? std::vector<std::string>{"old.pack"} : std::vector<std::string>{});
      EXPECT_TRUE(catalogue->isFailedStoreData());
      EXPECT_EQ(storetest::filesBelow(pose::VXStoreLayout::storeFolder()), before)
          << "nothing of the refused catalogue on disk";
      EXPECT_EQ(defaults().dateForKey("xmlDownloadDate"), date);
    }
    catalogue.reset();
  }
}

// A server that trickles the catalogue a byte at a time never lets the
// request look idle; the request's deadline ends it on the virtual clock,
// the store says the download stopped, and entering the store fetches the
// catalogue again, though an older one is in hand (while it runs, entering
// sends nothing more).
TEST_F(StoreCatalogueFlowTest, ATricklingCatalogueFailsByTheDeadlineAndEnteringTheStoreTriesAgain) {
  auto trickle = vxtest::LoopbackResponse::endlessBody("application/zip");
  trickle.trickleBytes = 1;
  trickle.trickleInterval = 0.05;
  stage.answer(kCatalogue, trickle);
  unpackedAgo(2 * 86400);
  make();
  stage.env.loop().advance(store::VXStoreInstance::kLoadDelay);
  ASSERT_TRUE(stage.runUntil([&] { return stage.requestsFor(kCatalogue) == 1 && catalogue->isReadyingStoreData(); }));
  stage.env.loop().runUntil([] { return false; }, 0.2);
  enterStore();
  EXPECT_EQ(stage.requestsFor(kCatalogue), 1u) << "a catalogue on its way is not asked for twice";
  stage.env.loop().advance(plat::kUrlExchangeDeadline - 1);
  stage.drain();
  EXPECT_TRUE(catalogue->isReadyingStoreData()) << "failed before its deadline";
  stage.env.loop().advance(1);
  if (!stage.runUntil([&] { return !catalogue->isReadyingStoreData(); }, 5)) {
    catalogue.reset();  // its request would hold the tear-down too
    FAIL() << "the catalogue's request outlived its deadline";
  }
  stage.drain();
  EXPECT_EQ(stage.home->reports, (std::vector<std::string>{"<nil>", "The download stopped. Try again."}));
  EXPECT_FALSE(plat::fileExists(pose::VXStoreLayout::storeFolder() + "/xml_temp.zip"));
  EXPECT_EQ(ids(), std::vector<std::string>{"old.pack"});

  vxtest::LoopbackResponse whole;
  whole.body = plat::readFile(stage.content.content.file("vexlo_pro_store.zip")).value_or("");
  whole.headers.push_back({"Last-Modified", "Sat, 12 Dec 2026 10:00:00 GMT"});
  stage.answer(kCatalogue, whole);
  enterStore();
  settle();
  EXPECT_EQ(stage.requestsFor(kCatalogue), 2u);
  EXPECT_EQ(ids().size(), 4u);
  EXPECT_FALSE(catalogue->isFailedStoreData());
  EXPECT_EQ(stage.home->reports.back(), "<nil>");
}

TEST_F(StoreCatalogueFlowTest, ChunkedCatalogueIsUnpacked) {
  stage.setFraming(vxtest::LoopbackResponse::Framing::Chunked);
  launch();
  EXPECT_NE(document().find("org.vexlo.store.girls"), std::string::npos);
  EXPECT_EQ(stage.home->reports, std::vector<std::string>{"<nil>"});
  EXPECT_EQ(stage.home->marks, std::vector<bool>{true});
}

TEST_F(StoreCatalogueFlowTest, ReviewCatalogueReplacesTheDocumentWhateverTheMark) {
  unpackedAgo(3600);
  defaults().setObject(plat::Value("Sat, 12 Dec 2026 10:00:00 GMT"), "Store-Last-Modified");
  launch();
  stage.home->reports.clear();
  catalogue->downloadReviewStore();
  ASSERT_TRUE(stage.runUntil([&] { return !stage.home->reports.empty() && !catalogue->isBusy(); }));
  EXPECT_EQ(stage.requestsFor("/vexlo_pro_store_review.zip"), 1u);
  EXPECT_NE(document().find("org.vexlo.store.girls"), std::string::npos);
  EXPECT_EQ(stage.home->reports, std::vector<std::string>{"<nil>"});
  EXPECT_EQ(catalogue->storeList().size(), 4u);
  EXPECT_FALSE(catalogue->isReadyingStoreData());
}

// The review catalogue (the home screen's long press) replaces the one in
// place; the next refresh, with the date the user has seen, puts the
// server's normal catalogue back.
TEST_F(StoreCatalogueFlowTest, ARefreshAfterTheReviewCatalogueTakesTheNormalOneBack) {
  launch();
  showEntries();
  ASSERT_EQ(defaults().stringForKey("Store-Last-Modified"), "Sat, 12 Dec 2026 10:00:00 GMT");
  auto review = storegen::defaultCatalogue();
  review.packs.resize(1);
  review.packs[0].productId = "org.vexlo.store.review";
  review.bundles.clear();
  vxtest::LoopbackResponse archive;
  archive.body = storegen::catalogueArchive(review, stage.baseUrl());
  stage.answer("/vexlo_pro_store_review.zip", archive);
  catalogue->downloadReviewStore();
  settle();
  ASSERT_EQ(ids(), std::vector<std::string>{"org.vexlo.store.review"});
  catalogue->downloadStoreXml();
  settle();
  EXPECT_EQ(stage.requestsFor(kCatalogue), 2u);
  EXPECT_EQ(ids().size(), 4u);
  EXPECT_NE(document().find("org.vexlo.store.girls"), std::string::npos);
  EXPECT_EQ(document().find("org.vexlo.store.review"), std::string::npos);
}

TEST_F(StoreCatalogueFlowTest, ResortMovesThisVisitsDownloadsToTheEnd) {
  launch();
  catalogue->cacheDownloadsPack(0);
  catalogue->cacheDownloadsPack(2);
  catalogue->resortPacks();
  EXPECT_EQ(ids(), (std::vector<std::string>{"org.vexlo.store.couples", "org.vexlo.store.bundle",
                                             "org.vexlo.store.girls", "org.vexlo.store.kids"}));
  catalogue->resortPacks();
  EXPECT_EQ(ids().front(), "org.vexlo.store.couples");
}

// A catalogue the store cannot write (a full disk or quota while it
// downloads or unpacks, another failed write) or one past the largest
// archive says so in words, the log keeping the engine's text, and the
// catalogue in hand stays; nothing of the new one is left on disk.
TEST_F(StoreCatalogueFlowTest, ACatalogueThatCannotBeWrittenOrIsTooLargeSaysWhyAndKeepsTheOldOne) {
  struct Case {
    const char* what;
    const char* failing;  // below the data root: where writes fail ("": none)
    int error;
    const char* report;
    const char* logged;
  };
  const Case cases[] = {
      {"the download on a full disk", "tmp/", ENOSPC, "There is not enough space on the disk for the store.",
       "No space left on device"},
      {"the unpack on a full disk", "Caches/store/.unpack-", ENOSPC,
       "There is not enough space on the disk for the store.", "ZipBundle: cannot write "},
      {"the download, another cause", "tmp/", EIO, "The store could not be saved.", "Failed to write to file at path"},
      {"past the largest archive", "", 0, "The store is larger than 1 MB; the download was stopped.",
       "The response is larger than the 1 MB allowed"},
  };
  auto endless = vxtest::LoopbackResponse::endlessBody("application/zip");
  endless.closeAfterBodyBytes = 8 << 20;  // ends, so a download without a limit ends too
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::LogCapture log;
    storetest::StoreStage local;
    if (!*c.failing) local.answer(kCatalogue, endless);
    unpackedAgo(2 * 86400);
    std::optional<storetest::FailingWrites> failing;
    if (*c.failing) failing.emplace(local.env.root() + "/" + c.failing, c.error);
    catalogue = store::VXStoreInstance::create(local.baseUrl(), "en");
    store::VXArchiveLimits limits = store::kStoreArchiveLimits;
    limits.maxArchiveSize = 1 << 20;
    catalogue->setArchiveLimits(limits);
    local.env.loop().advance(store::VXStoreInstance::kLoadDelay);
    ASSERT_TRUE(catalogue->isReadyingStoreData());
    // Readying ends with the request's own report on the main loop.
    ASSERT_TRUE(local.runUntil([&] { return !catalogue->isReadyingStoreData() && !catalogue->isBusy(); }));
    failing.reset();
    // The old document's own parse may report after the failure.
    EXPECT_NE(std::find(local.home->reports.begin(), local.home->reports.end(), c.report), local.home->reports.end());
    EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    EXPECT_EQ(document(), kOldDocument);
    EXPECT_EQ(ids(), std::vector<std::string>{"old.pack"});
    EXPECT_EQ(storetest::filesBelow(pose::VXStoreLayout::storeFolder()),
              (std::map<std::string, std::string>{{"vexlo_pro_store", "<folder>"},
                                                  {"vexlo_pro_store/store.html", kOldDocument}}));
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(plat::Paths::shared().temporary(), ec)) << "no partial download";
    catalogue.reset();
  }
}

// A refresh that fails (no room for the download, a store folder the unpack
// cannot write) leaves the catalogue in hand, and showing its entries does
// not count the new catalogue's date as seen: the next start takes that
// catalogue, and only then does its date count as seen.
TEST_F(StoreCatalogueFlowTest, AFailedRefreshIsTakenAtTheNextStart) {
  const std::string seen = "Thu, 10 Dec 2026 10:00:00 GMT", served = "Sat, 12 Dec 2026 10:00:00 GMT";
  struct Case {
    const char* what;
    const char* failing;  // below the data root: where writes fail
    int error;
    const char* report;
  };
  const Case cases[] = {
      {"no room for the download", "tmp/", ENOSPC, "There is not enough space on the disk for the store."},
      {"a read-only store folder", "Caches/store/.unpack-", EROFS, "The store could not be saved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storetest::StoreStage local;
    unpackedAgo(2 * 86400);
    defaults().setObject(plat::Value(seen), "Store-Last-Modified");
    {
      storetest::FailingWrites failing(local.env.root() + "/" + c.failing, c.error);
      catalogue = store::VXStoreInstance::create(local.baseUrl(), "en");
      local.env.loop().advance(store::VXStoreInstance::kLoadDelay);
      ASSERT_TRUE(local.runUntil([&] { return !catalogue->isReadyingStoreData() && !catalogue->isBusy(); }));
      local.drain();
      EXPECT_NE(std::find(local.home->reports.begin(), local.home->reports.end(), c.report),
                local.home->reports.end());
      ASSERT_EQ(ids(), std::vector<std::string>{"old.pack"});
      showEntries();  // fetches it again, and fails again
      ASSERT_TRUE(local.runUntil([&] { return !catalogue->isReadyingStoreData() && !catalogue->isBusy(); }));
      local.drain();
      EXPECT_EQ(document(), kOldDocument);
      EXPECT_EQ(defaults().stringForKey("Store-Last-Modified"), seen) << "the failed catalogue is not seen";
      catalogue.reset();
    }
    // The next start, with room again.
    local.home->marks.clear();
    catalogue = store::VXStoreInstance::create(local.baseUrl(), "en");
    local.env.loop().advance(store::VXStoreInstance::kLoadDelay);
    ASSERT_TRUE(local.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
    local.drain();
    ASSERT_TRUE(local.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy(); }));
    EXPECT_EQ(local.requestsFor(kCatalogue), 3u);
    EXPECT_NE(document().find("org.vexlo.store.girls"), std::string::npos) << "the new catalogue is in place";
    EXPECT_EQ(ids().size(), 4u);
    EXPECT_EQ(local.home->marks, std::vector<bool>{true});
    showEntries();
    EXPECT_EQ(defaults().stringForKey("Store-Last-Modified"), served);
    EXPECT_FALSE(defaults().stringForKey("NewStore-Last-Modified"));
    catalogue.reset();
  }
}

// What a crash left in the store folder half-way through unpacks goes when
// the store starts: staging folders, and parked old folders, each put back
// where its place is empty. So do the files of downloads a killed run left:
// pack and catalogue archives in the store folder and the request library's
// partial bodies in tmp/ (older than the program, as every killed run's
// are). The packs and the catalogue stay, and so does what this run's
// downloads are writing and every other component's file in tmp/.
TEST_F(StoreCatalogueFlowTest, StartingClearsWhatUnfinishedUnpacksLeft) {
  const std::string store = pose::VXStoreLayout::storeFolder();
  const std::string tmp = plat::Paths::shared().temporary();
  const std::string partial = std::string(net::kPartialDownloadPrefix) + "0123456789abcdef0123456789abcdef";
  const std::string archive = "girls.D0ABB659-B0E8-4B2A-966D-2F595C161ED6.download.zip";
  auto write = [&](const std::string& folder, const std::map<std::string, std::string>& files, bool killedRun) {
    for (const auto& [path, bytes] : files) {
      const std::string file = folder + "/" + path;
      ASSERT_TRUE(plat::makeDirectories(std::filesystem::path(file).parent_path().string()));
      ASSERT_TRUE(plat::writeFileAtomically(file, bytes).ok());
      if (killedRun) {
        // A run killed an hour ago.
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
      }
    }
  };
  write(store,
        {{"vexlo_pro_store/store.html", kOldDocument},
         {"kids/pose01.pgp", "kids now"},
         {".unpack-1/girls/pose01.pgp", "half unpacked"},
         {".unpack-2/kids/pose01.pgp", "kids before"},
         {".replaced-3/girls/pose01.pgp", "girls before"},
         {".replaced-4/kids/pose01.pgp", "kids before"},
         {"kids.2F595C16-B0E8-4B2A-966D-D0ABB6591ED6.download.zip", "this run's archive, to be unpacked"}},
        false);
  write(store, {{archive, "a whole archive never unpacked"}, {"xml_temp.zip", "a catalogue archive"}}, true);
  write(tmp, {{partial, "half a download"}, {std::string(net::kPartialDownloadPrefix) + "fedcba9876543210fedcba9876543210", "half an inflated download"}}, true);
  // Other components' files, however old: an upload's body and photo copy,
  // a hand-over copy, a folder of their own, files whose names only begin
  // as a partial body's do.
  write(tmp,
        {{"0123456789abcdef0123456789abcdef", "an upload's body"},
         {"download-notes", "notes"},
         {partial + "0", "one digit too many"},
         {"Vexlo.jpg", "a photo copy"},
         {"mail-1234", "a mail attachment"},
         {"pose-abc/pose.svg", "a pose's folder"}},
        true);
  write(tmp, {{std::string(net::kPartialDownloadPrefix) + "00000000000000000000000000000000", "this run's download"}},
        false);
  make();
  settle();
  EXPECT_EQ(storetest::filesBelow(store), (std::map<std::string, std::string>{
                                              {"girls", "<folder>"},
                                              {"girls/pose01.pgp", "girls before"},
                                              {"kids", "<folder>"},
                                              {"kids/pose01.pgp", "kids now"},
                                              {"kids.2F595C16-B0E8-4B2A-966D-D0ABB6591ED6.download.zip",
                                               "this run's archive, to be unpacked"},
                                              {"vexlo_pro_store", "<folder>"},
                                              {"vexlo_pro_store/store.html", kOldDocument}}));
  EXPECT_EQ(storetest::filesBelow(tmp), (std::map<std::string, std::string>{
                                            {"0123456789abcdef0123456789abcdef", "an upload's body"},
                                            {"Vexlo.jpg", "a photo copy"},
                                            {"download-00000000000000000000000000000000", "this run's download"},
                                            {partial + "0", "one digit too many"},
                                            {"download-notes", "notes"},
                                            {"mail-1234", "a mail attachment"},
                                            {"pose-abc", "<folder>"},
                                            {"pose-abc/pose.svg", "a pose's folder"}}));
}

}  // namespace
