// Pack and bundle downloads against the loopback content server: records,
// folders, failures, cancel, and hostile archives and names.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Semaphore.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/PropertyList.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/VXStoreLayout.h"
#include "posegen/PoseBuilder.h"
#include "store/StoreStage.h"
#include "platform/net/UrlRequest.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/catalog/VXPackDownload.h"
#include "store/catalog/VXPendingRecord.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"
#include "store/catalog/VXUnpackQueue.h"

namespace {

namespace fs = std::filesystem;

class PackDownloadTest : public ::testing::Test {
 protected:
  storetest::StoreStage stage;
  std::shared_ptr<store::VXStoreInstance> catalogue;
  std::shared_ptr<store::VXPackDownload> download;
  std::optional<store::VXPackDownload::Outcome> outcome;
  std::vector<double> progress;

  void SetUp() override {
    catalogue = store::VXStoreInstance::create(stage.baseUrl(), "en");
    stage.env.loop().advance(store::VXStoreInstance::kLoadDelay);
    ASSERT_TRUE(stage.runUntil([&] { return catalogue->storeList().size() == 4 && !catalogue->isBusy(); }));
  }
  void TearDown() override {
    if (download) download->cancelDownload();
    download.reset();
    stage.runUntil([&] { return !catalogue->isBusy(); });
    catalogue.reset();
  }
  void start(long index, std::vector<std::string> bundle = {}) {
    download = store::VXPackDownload::create(catalogue, catalogue->unpackQueue());
    download->setPackIndex(index);
    download->setProductPacks(std::move(bundle));
    download->setProgressHandler([this](double p) { progress.push_back(p); });
    download->setCompletion([this](const store::VXPackDownload::Outcome& o) { outcome = o; });
    download->startDownload();
  }
  void finish() {
    ASSERT_TRUE(stage.runUntil([&] {
      stage.env.loop().advance(0.05);
      return outcome.has_value();
    }));
  }
  std::string store(const std::string& rel = "") { return pose::VXStoreLayout::storeFolder() + rel; }
  // The girls pack as its record says: its "verson", or "<none>".
  std::string recordedVerson() {
    for (const auto& r : store::VXDownloadRecords::all())
      if (r.asDictionary().at("pack").asString() == "girls.xml") return r.asDictionary().at("verson").asString();
    return "<none>";
  }
  // With `update`, the girls pack installed at "1.0" and the catalogue at
  // "2.0"; the archive served then holds poses saying "new".
  void girlsToInstall(bool update) {
    if (update) {
      vxtest::LoopbackResponse served;
      served.body = plat::readFile(stage.content.content.file("packs/girls.zip")).value_or("");
      stage.answer("/packs/girls.zip", served);
      outcome.reset();
      start(0);
      finish();
      ASSERT_FALSE(outcome->message);
      ASSERT_EQ(recordedVerson(), "1.0");
      ASSERT_NE(plat::readFile(store("/girls/pose01.pgp")).value_or("new"), "new");
      catalogue->getStoreObjectIndex(0)->setVerson(std::string("2.0"));
    }
    vxtest::LoopbackResponse archive;
    archive.body = storegen::zipArchive({{"girls/pose01.pgp", "new"}, {"girls/pose02.pgp", "new"},
                                         {"girls/pose03.pgp", "new"}, {"girls/pose04.pgp", "new"}});
    stage.answer("/packs/girls.zip", archive);
    outcome.reset();
  }
  std::vector<std::string> storeItems() { return items(store()); }
  static std::vector<std::string> items(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& item : fs::directory_iterator(folder)) out.push_back(item.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Serves `spec` as the catalogue, fetches it and waits for its report.
  std::string refresh(const storegen::CatalogueSpec& spec) {
    vxtest::LoopbackResponse archive;
    archive.body = storegen::catalogueArchive(spec, stage.baseUrl());
    stage.answer("/vexlo_pro_store.zip", archive);
    stage.home->reports.clear();
    catalogue->downloadStoreXml();
    if (!stage.runUntil([&] { return !catalogue->isLoadingXml() && !catalogue->isBusy() && !stage.home->reports.empty(); }))
      return "<no report>";
    return stage.home->reports.back();
  }
};

TEST_F(PackDownloadTest, SinglePackUnpacksRecordsAndRemovesItsArchive) {
  plat::UserDefaults::standard().setObject(plat::Value("bundle://x.pgp"), "cameraPosePath");
  start(0);
  finish();
  EXPECT_FALSE(outcome->message);
  ASSERT_EQ(outcome->records.size(), 1u);
  EXPECT_EQ(outcome->records[0].at("productId").asString(), "org.vexlo.store.girls");
  EXPECT_TRUE(plat::fileExists(store("/girls/pose01.pgp")));
  EXPECT_TRUE(plat::fileExists(store("/girls/pose04.pgp")));
  EXPECT_EQ(storeItems(), (std::vector<std::string>{"girls", "vexlo_pro_store"}));
  EXPECT_EQ(store::VXDownloadRecords::all().size(), 1u);
  EXPECT_FALSE(plat::UserDefaults::standard().stringForKey("cameraPosePath"));
  EXPECT_EQ(catalogue->getStoreObjectIndex(0)->checkDownloadListStatus(), std::nullopt);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0);
  catalogue->resortPacks();
  EXPECT_EQ(catalogue->storeList().back()->productId(), "org.vexlo.store.girls");
}

TEST_F(PackDownloadTest, FailedDownloadsWriteNoRecordAndLeaveNoArchive) {
  // "File does not exist!" only where the pack truly is not there; the
  // rest in words a user understands, with the technical reason in the log.
  struct Case {
    const char* what;
    std::optional<vxtest::LoopbackResponse> response;
    long index;
    const char* message;
    const char* logged;
    bool networkUp = true;
  };
  vxtest::LoopbackResponse empty;
  vxtest::LoopbackResponse chunkedEmpty;
  chunkedEmpty.framing = vxtest::LoopbackResponse::Framing::Chunked;
  vxtest::LoopbackResponse cut = vxtest::LoopbackResponse::text(std::string(50000, 'c'));
  cut.closeAfterBodyBytes = 1000;
  vxtest::LoopbackResponse cutUnframed = cut;  // ends as if complete: a torn archive
  cutUnframed.framing = vxtest::LoopbackResponse::Framing::Close;
  const Case cases[] = {
      {"not found", vxtest::LoopbackResponse::text("missing", 404), 0, "File does not exist!", "answered 404"},
      {"server error", vxtest::LoopbackResponse::text("down", 503), 0, "The store could not be read", "answered 503"},
      {"empty", empty, 0, "File does not exist!", "answered 200"},
      {"empty chunked", chunkedEmpty, 0, "File does not exist!", "answered 200"},
      {"not a zip", vxtest::LoopbackResponse::text("garbage, not an archive"), 0, "The pack could not be unpacked",
       "not a zip archive"},
      {"cut connection", cut, 0, "The download stopped. Try again.", "A connection failure occurred"},
      {"cut connection, no network", cut, 0, "No connection", "A connection failure occurred", false},
      {"cut without a length", cutUnframed, 0, "The pack could not be unpacked", "not a zip archive"},
      {"no such entry", std::nullopt, 9, "File does not exist!", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.response) stage.answer("/packs/girls.zip", *c.response);
    outcome.reset();
    plat::LogCapture log;
    stage.setNetworkUp(c.networkUp);
    start(c.index);
    finish();
    EXPECT_EQ(outcome->message, c.message);
    EXPECT_TRUE(!*c.logged || log.contains(c.logged)) << c.logged;
    EXPECT_TRUE(outcome->records.empty());
    EXPECT_TRUE(store::VXDownloadRecords::all().empty());
    EXPECT_EQ(storeItems(), std::vector<std::string>{"vexlo_pro_store"});
  }
}

TEST_F(PackDownloadTest, ChunkedPackIsNoMissingFile) {
  stage.setFraming(vxtest::LoopbackResponse::Framing::Chunked);
  start(1);
  finish();
  EXPECT_FALSE(outcome->message);
  EXPECT_TRUE(plat::fileExists(store("/couples/pose03.pgp")));
}

TEST_F(PackDownloadTest, BundleGoesPastAFailingItemAndNamesIt) {
  stage.answer("/packs/couples.zip", vxtest::LoopbackResponse::text("gone", 404));
  auto ids = catalogue->getStoreObjectByProductId("org.vexlo.store.bundle")->packProductsIds();
  start(3, ids);
  finish();
  EXPECT_EQ(stage.requestsFor("/packs/kids.zip"), 1u);
  EXPECT_EQ(outcome->records.size(), 2u);
  EXPECT_EQ(outcome->failedItems, std::vector<std::string>{"org.vexlo.store.couples"});
  ASSERT_TRUE(outcome->message);
  EXPECT_NE(outcome->message->find("org.vexlo.store.couples"), std::string::npos);
  EXPECT_TRUE(plat::fileExists(store("/kids/pose01.pgp")));
  EXPECT_FALSE(fs::exists(store("/couples")));
  for (double p : progress) EXPECT_LE(p, 1.0);
}

TEST_F(PackDownloadTest, BundleOfCurrentPacksFetchesNothing) {
  auto ids = catalogue->getStoreObjectByProductId("org.vexlo.store.bundle")->packProductsIds();
  start(3, ids);
  finish();
  ASSERT_FALSE(outcome->message);
  const size_t requests = stage.server.requestCount();
  outcome.reset();
  start(3, ids);
  finish();
  EXPECT_FALSE(outcome->message);
  EXPECT_TRUE(outcome->records.empty());
  EXPECT_EQ(stage.server.requestCount(), requests);
}

TEST_F(PackDownloadTest, CancelRemovesThePartialArchive) {
  vxtest::LoopbackResponse slow;
  slow.body = std::string(200000, 'x');
  slow.trickleBytes = 1000;
  slow.trickleInterval = 0.02;
  stage.answer("/packs/girls.zip", slow);
  start(0);
  ASSERT_TRUE(stage.runUntil([&] { return stage.requestsFor("/packs/girls.zip") > 0; }));
  stage.env.loop().runUntil([] { return false; }, 0.2);
  download->cancelDownload();
  stage.drain();
  stage.server.stop();
  stage.env.loop().runUntil([] { return false; }, 0.3);
  EXPECT_FALSE(outcome);
  EXPECT_EQ(storeItems(), std::vector<std::string>{"vexlo_pro_store"});
  EXPECT_TRUE(store::VXDownloadRecords::all().empty());
}

// A pack trickled a byte at a time never looks idle; the request's deadline
// ends it on the virtual clock like any request's: the download says it
// stopped, leaves no archive and writes no record.
TEST_F(PackDownloadTest, ATricklingPackFailsByTheDeadline) {
  auto trickle = vxtest::LoopbackResponse::endlessBody("application/zip");
  trickle.trickleBytes = 1;
  trickle.trickleInterval = 0.05;
  stage.answer("/packs/girls.zip", trickle);
  start(0);
  ASSERT_TRUE(stage.runUntil([&] { return stage.requestsFor("/packs/girls.zip") > 0; }));
  stage.env.loop().runUntil([] { return false; }, 0.3);  // a few bytes arrive
  stage.env.loop().advance(plat::kUrlExchangeDeadline - 1);
  stage.drain();
  EXPECT_FALSE(outcome) << "failed before its deadline";
  stage.env.loop().advance(1);
  if (!stage.runUntil([&] { return outcome.has_value(); }, 5)) {
    download->cancelDownload();
    FAIL() << "the pack's request outlived its deadline";
  }
  EXPECT_EQ(outcome->message, "The download stopped. Try again.");
  EXPECT_TRUE(outcome->records.empty());
  EXPECT_EQ(storeItems(), std::vector<std::string>{"vexlo_pro_store"});
}

// Cancel after the archive has arrived, while its unpack waits its turn on the
// store's unpack queue: the archive goes with the cancel, so the unpack finds
// nothing to unpack; no pack folder, record or report follows.
TEST_F(PackDownloadTest, CancelWhileTheUnpackWaitsLeavesNoArchiveAndUnpacksNothing) {
  auto queue = catalogue->unpackQueue();
  storetest::UnpackGate gate;
  queue->run(gate.job(), [] {});
  start(0);
  ASSERT_TRUE(stage.runUntil([&] { return queue->pending() == 2; })) << "the archive arrived and its unpack waits";
  const std::string archive = download->archivePath();
  ASSERT_TRUE(plat::fileExists(archive));
  download->cancelDownload();
  EXPECT_FALSE(plat::fileExists(archive)) << "the cancel removes the archive at once";
  gate.release();
  ASSERT_TRUE(stage.runUntil([&] { return queue->pending() == 0; }));
  stage.drain();
  EXPECT_FALSE(outcome) << "a cancelled download reports nothing";
  EXPECT_EQ(storeItems(), std::vector<std::string>{"vexlo_pro_store"}) << "no pack folder, no archive";
  EXPECT_TRUE(store::VXDownloadRecords::all().empty());
}

// A pack's archive may fill its own folder and nothing else, and must bring
// at least one of the poses its document names: an archive that reaches
// outside the store, holds another folder's path (the catalogue's, another
// pack's) or none of the pack's poses is refused, writes no record, and
// leaves the store folder as it was.
TEST_F(PackDownloadTest, HostileOrEmptyArchivesAreRefusedAndChangeNothing) {
  ASSERT_TRUE(plat::makeDirectories(store("/kids")));
  ASSERT_TRUE(plat::writeFileAtomically(store("/kids/pose01.pgp"), "the kids pack's own pose").ok());
  struct Case {
    const char* what;
    std::string archive;
    const char* reason;
  };
  std::string bomb = storegen::zipArchive({{"girls/a.txt", "a"}, {"girls/b.txt", std::string(1 << 16, 'z')}});
  bomb = posegen::patchDeclaredSize(bomb, 1, 0xFFFFFFF0u);
  const Case cases[] = {
      {"dot-dot", storegen::zipArchive({{"girls/a.txt", "a"}, {"../../outside.txt", "evil"}}),
       "entry escapes target folder"},
      {"absolute", storegen::zipArchive({{"girls/a.txt", "a"}, {"/tmp/vexlo-store-absolute.txt", "evil"}}),
       "entry escapes target folder"},
      {"zip bomb", bomb, "ZipBundle:"},
      {"the catalogue and another pack's pose",
       storegen::zipArchive({{"vexlo_pro_store/store.html", "<Products/>"}, {"kids/pose01.pgp", "evil"}}),
       "outside girls/"},
      {"its poses and another pack's pose",
       storegen::zipArchive({{"girls/pose01.pgp", "pose"}, {"kids/pose01.pgp", "evil"}}),
       "the archive holds kids outside girls/"},
      {"only ok.txt", storegen::zipArchive({{"ok.txt", "ok"}}), "outside girls/"},
      {"its folder without a pose", storegen::zipArchive({{"girls/ok.txt", "ok"}}),
       "the archive holds none of the pack's poses"},
  };
  const auto before = storetest::filesBelow(store());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::LoopbackResponse r;
    r.body = c.archive;
    stage.answer("/packs/girls.zip", r);
    outcome.reset();
    plat::LogCapture log;
    start(0);
    finish();
    EXPECT_EQ(outcome->message, "The pack could not be unpacked");
    EXPECT_TRUE(log.contains(c.reason)) << "the reason reaches the log";
    EXPECT_TRUE(outcome->records.empty());
    EXPECT_TRUE(store::VXDownloadRecords::all().empty());
    EXPECT_EQ(storetest::filesBelow(store()), before);
    EXPECT_FALSE(fs::exists(store("/../../outside.txt")));
    EXPECT_FALSE(fs::exists(store("/../outside.txt")));
    EXPECT_FALSE(fs::exists("/tmp/vexlo-store-absolute.txt"));
  }
}

TEST_F(PackDownloadTest, CatalogueNamesThatLeaveTheStoreAreRefused) {
  auto entry = catalogue->getStoreObjectIndex(0);
  for (const char* pack : {"../../escape.xml", "/etc/escape.xml", "sub/escape.xml", "..", ""}) {
    SCOPED_TRACE(pack);
    entry->setPack(std::string(pack));
    outcome.reset();
    plat::LogCapture log;
    start(0);
    finish();
    EXPECT_EQ(outcome->message, "The store cannot keep a pack of this name.");
    EXPECT_TRUE(log.contains("refused the pack name"));
    EXPECT_TRUE(log.contains("it would leave the store folder"));
    EXPECT_EQ(storeItems(), std::vector<std::string>{"vexlo_pro_store"});
  }
  EXPECT_EQ(stage.requestsFor("/packs/girls.zip"), 0u);
}

// A catalogue may name a pack after the store's own files: the catalogue's
// folder, the catalogue's downloaded archive, another pack's downloaded
// archive, also as a file system that ignores case, trailing dots and
// spaces would take them (vfat, exFAT, casefolded folders). Such a pack is
// refused as a name that leaves the store folder is, whatever its archive
// holds, and so is a name whose archive would be longer than a file name may
// be, before anything is downloaded, each saying its cause: the catalogue
// folder and the other packs stay byte for byte as they were, and later
// refreshes and downloads work.
TEST_F(PackDownloadTest, PacksNamedLikeTheStoresOwnFilesAreRefusedAndChangeNothing) {
  start(1);  // the couples pack on disk: another pack that must stay as it was
  finish();
  ASSERT_FALSE(outcome->message);
  const std::string unusable = "The store cannot keep a pack of this name.";
  const std::pair<std::string, std::string> cases[] = {
      {"vexlo_pro_store.xml", unusable}, {"xml_temp.zip.xml", unusable}, {"couples.download.zip.xml", unusable},
      {"VEXLO_PRO_STORE.xml", unusable}, {"XML_TEMP.zip.xml", unusable}, {"couples.DOWNLOAD.ZIP.xml", unusable},
      {"vexlo_pro_store..xml", unusable}, {"vexlo_pro_store .xml", unusable}, {". .xml", unusable},
      // Letters that fold to the ASCII ones: a long s, a Kelvin sign.
      {"vexlo_pro_\u017ftore.xml", unusable}, {".unpac\u212a-x.xml", unusable},
      {std::string(250, 'l') + ".xml", "The pack's name is too long for this disk."}};
  for (const auto& [pack, message] : cases) {
    SCOPED_TRACE(pack);
    auto spec = storegen::defaultCatalogue();
    spec.packs.push_back({pack, "org.vexlo.store.hostile", "Hostile", "", "1.0", 3, ""});
    ASSERT_EQ(refresh(spec), "<nil>");
    const long index = catalogue->getPackIndexByProudctId("org.vexlo.store.hostile");
    ASSERT_GE(index, 0);
    // The pack's archive holds its folder with the poses its document names,
    // and a catalogue document of its own.
    const std::string stem = storegen::packStem(pack);
    vxtest::LoopbackResponse archive;
    archive.body = storegen::zipArchive({{stem + "/pose01.pgp", "hostile"},
                                         {stem + "/pose02.pgp", "hostile"},
                                         {stem + "/pose03.pgp", "hostile"},
                                         {stem + "/store.html", "<Products></Products>"}});
    stage.answer("/packs/" + stem + ".zip", archive);
    const auto before = storetest::filesBelow(store());
    const size_t requested = stage.requestsFor("/packs/" + stem + ".zip");
    outcome.reset();
    plat::LogCapture log;
    start(index);
    finish();
    EXPECT_EQ(outcome->message, message);
    EXPECT_TRUE(log.contains("refused the pack name"));
    EXPECT_TRUE(outcome->records.empty());
    EXPECT_EQ(stage.requestsFor("/packs/" + stem + ".zip"), requested) << "nothing downloaded";
    EXPECT_EQ(storetest::filesBelow(store()), before) << "the catalogue folder and the other packs as they were";
    // Later refreshes and the other pack's update still work.
    EXPECT_EQ(refresh(storegen::defaultCatalogue()), "<nil>");
    EXPECT_EQ(catalogue->storeList().size(), 4u);
    outcome.reset();
    start(1);
    finish();
    EXPECT_FALSE(outcome->message) << outcome->message.value_or("");
    EXPECT_TRUE(plat::fileExists(store("/couples/pose03.pgp")));
  }
}

// One folder, one product: a pack unpacks into the folder named after its
// pack less the extension, so "girls.json", "girls" and "Girls.xml" (on a
// file system that ignores case) name the folder of the installed
// "girls.xml". An entry of another product whose folder is an installed
// pack's, or another entry's of another product, is refused before it is
// downloaded, saying so, the log naming it; the installed pack stays byte
// for byte, its own product still updates it, and the other packs download.
TEST_F(PackDownloadTest, AFolderHoldsTheInstalledPacksProductAndNoOther) {
  start(0);
  finish();
  ASSERT_FALSE(outcome->message);
  const auto installed = storetest::filesBelow(store("/girls"));
  // What another product's archive would put in the folder.
  vxtest::LoopbackResponse other;
  other.body = storegen::zipArchive({{"girls/pose01.pgp", "another product"},
                                     {"girls/pose02.pgp", "another product"},
                                     {"girls/pose03.pgp", "another product"}});
  struct Case {
    std::vector<storegen::PackSpec> added;
    const char* logged;
  };
  const Case cases[] = {
      // Two products the catalogue gives one folder that holds no pack yet.
      {{{"twins.xml", "org.vexlo.store.other", "Other", "", "1.0", 3, ""},
        {"Twins.json", "org.vexlo.store.another", "Another", "", "1.0", 3, ""}},
       "the catalogue gives its folder to"},
      {{{"girls.json", "org.vexlo.store.other", "Other", "", "1.0", 3, ""}}, "the installed pack girls.xml"},
      {{{"girls", "org.vexlo.store.other", "Other", "", "1.0", 3, ""}}, "the installed pack girls.xml"},
      {{{"Girls.xml", "org.vexlo.store.other", "Other", "", "1.0", 3, ""}}, "the installed pack girls.xml"},
      // Folded in full ("\u017f", a long s, is an s) and in one normal form
      // (a composed and a decomposed accent).
      {{{"Girl\u017f.xml", "org.vexlo.store.other", "Other", "", "1.0", 3, ""}}, "the installed pack girls.xml"},
      {{{"caf\u00e9.xml", "org.vexlo.store.other", "Other", "", "1.0", 3, ""},
        {"cafe\u0301.xml", "org.vexlo.store.another", "Another", "", "1.0", 3, ""}},
       "the catalogue gives its folder to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.added.front().pack);
    auto spec = storegen::defaultCatalogue();
    spec.packs.insert(spec.packs.end(), c.added.begin(), c.added.end());
    ASSERT_EQ(refresh(spec), "<nil>");
    for (const auto& added : c.added) {
      SCOPED_TRACE(added.productId);
      stage.answer("/packs/" + storegen::packStem(added.pack) + ".zip", other);
      const long index = catalogue->getPackIndexByProudctId(added.productId);
      ASSERT_GE(index, 0);
      const auto before = storetest::filesBelow(store());
      const std::string address = "/packs/" + storegen::packStem(added.pack) + ".zip";
      const size_t requested = stage.requestsFor(address);
      outcome.reset();
      plat::LogCapture log;
      start(index);
      finish();
      EXPECT_EQ(outcome->message, "The pack would share its folder with another pack.");
      EXPECT_TRUE(log.contains("refused the pack name \"" + added.pack + "\" of " + added.productId)) << added.pack;
      EXPECT_TRUE(log.contains(c.logged)) << c.logged;
      EXPECT_TRUE(outcome->records.empty());
      EXPECT_EQ(stage.requestsFor(address), requested) << "nothing downloaded";
      EXPECT_EQ(storetest::filesBelow(store()), before);
    }
    EXPECT_EQ(storetest::filesBelow(store("/girls")), installed) << "the installed pack byte for byte";
  }
  // The installed pack's own product (beside "Girls.xml" of another), and
  // the other packs, still download.
  vxtest::LoopbackResponse own;
  own.body = plat::readFile(stage.content.content.file("packs/girls.zip")).value_or("");
  stage.answer("/packs/girls.zip", own);
  for (const char* id : {"org.vexlo.store.girls", "org.vexlo.store.couples"}) {
    SCOPED_TRACE(id);
    outcome.reset();
    start(catalogue->getPackIndexByProudctId(id));
    finish();
    EXPECT_FALSE(outcome->message) << outcome->message.value_or("");
  }
  EXPECT_EQ(store::VXDownloadRecords::all().size(), 2u);
}

// A download cancelled while its archive waits to be unpacked, and tried
// again at once: the retry's archive is a file of its own, so the cancelled
// job's late work (its unpack, its removal of its archive) never touches it,
// and the retry installs and records the pack.
TEST_F(PackDownloadTest, ARetryRightAfterACancelInstallsThePack) {
  auto queue = catalogue->unpackQueue();
  storetest::UnpackGate gate;
  queue->run(gate.job(), [] {});
  start(0);
  ASSERT_TRUE(stage.runUntil([&] { return queue->pending() == 2; })) << "the archive arrived and its unpack waits";
  download->cancelDownload();
  start(0);
  ASSERT_TRUE(stage.runUntil([&] { return queue->pending() == 3; })) << "the retry's archive arrived too";
  gate.release();
  finish();
  EXPECT_FALSE(outcome->message) << outcome->message.value_or("");
  ASSERT_EQ(outcome->records.size(), 1u);
  EXPECT_EQ(store::VXDownloadRecords::all().size(), 1u);
  EXPECT_TRUE(plat::fileExists(store("/girls/pose01.pgp")));
  EXPECT_EQ(catalogue->getStoreObjectIndex(0)->checkDownloadListStatus(), std::nullopt);
  EXPECT_EQ(storeItems(), (std::vector<std::string>{"girls", "vexlo_pro_store"})) << "no archive left";
}

// A cancel while the pack unpacks: up to the last look at the unpacked
// folder it stops the pack (nothing installed, nothing recorded, the old
// version and its record as they were); once the folder is going in place
// it comes too late, is said to, and the pack ends installed and recorded.
// A fresh install and an update alike.
TEST_F(PackDownloadTest, ACancelDuringTheUnpackLeavesThePackAbsentOrWholeAndRecorded) {
  using Cancel = store::VXPackDownload::CancelOutcome;
  for (bool update : {false, true}) {
    for (bool atTheSwap : {false, true}) {
      SCOPED_TRACE(testing::Message() << (update ? "update" : "fresh install")
                                      << (atTheSwap ? ", cancel at the swap" : ", cancel before the swap"));
      fs::remove_all(store("/girls"));
      plat::UserDefaults::standard().removeObjectForKey(store::VXDownloadRecords::kDefaultsKey);
      catalogue->getStoreObjectIndex(0)->setVerson(std::string("1.0"));
      girlsToInstall(update);
      const auto before = storetest::filesBelow(store());
      const std::string recordBefore = recordedVerson();
      {
        storetest::StepGate gate(atTheSwap);
        start(0);
        ASSERT_TRUE(stage.runUntil([&] { return storetest::StepGate::reached(); })) << "the unpack reached the step";
        EXPECT_EQ(download->cancelDownload(), atTheSwap ? Cancel::TooLate : Cancel::Cancelled);
      }
      if (atTheSwap) {
        finish();
        EXPECT_FALSE(outcome->message) << outcome->message.value_or("");
        EXPECT_EQ(plat::readFile(store("/girls/pose01.pgp")).value_or(""), "new");
        EXPECT_EQ(recordedVerson(), update ? "2.0" : "1.0");
        EXPECT_EQ(catalogue->getStoreObjectIndex(0)->checkDownloadListStatus(), std::nullopt);
      } else {
        ASSERT_TRUE(stage.runUntil([&] { return !catalogue->isBusy(); }));
        stage.drain();
        EXPECT_FALSE(outcome) << "a cancelled download reports nothing";
        EXPECT_EQ(storetest::filesBelow(store()), before) << "nothing installed";
        EXPECT_EQ(recordedVerson(), recordBefore);
      }
      const std::vector<std::string> items = update || atTheSwap ? std::vector<std::string>{"girls", "vexlo_pro_store"}
                                                                 : std::vector<std::string>{"vexlo_pro_store"};
      EXPECT_EQ(storeItems(), items) << "no archive, no unpack folder";
      EXPECT_FALSE(plat::fileExists(store("/girls/.download-record.plist")));
    }
  }
}

// A bundle whose cancel comes as its first pack goes in place ends after that
// pack: it is installed and recorded, and nothing more is fetched.
TEST_F(PackDownloadTest, ACancelTooLateForABundlesPackEndsTheBundleAfterIt) {
  auto ids = catalogue->getStoreObjectByProductId("org.vexlo.store.bundle")->packProductsIds();
  {
    storetest::StepGate gate(true);
    start(3, ids);
    ASSERT_TRUE(stage.runUntil([&] { return storetest::StepGate::reached(); }));
    EXPECT_EQ(download->cancelDownload(), store::VXPackDownload::CancelOutcome::TooLate);
  }
  finish();
  EXPECT_FALSE(outcome->message) << outcome->message.value_or("");
  ASSERT_EQ(outcome->records.size(), 1u);
  EXPECT_EQ(outcome->records[0].at("productId").asString(), "org.vexlo.store.girls");
  EXPECT_EQ(store::VXDownloadRecords::all().size(), 1u);
  EXPECT_TRUE(plat::fileExists(store("/girls/pose01.pgp")));
  stage.drain();
  EXPECT_EQ(stage.requestsFor("/packs/couples.zip") + stage.requestsFor("/packs/kids.zip"), 0u);
}

bool stopBeforeTheRecord() { return true; }

// A kill right after the pack's folder went in place, before its record was
// written (the hand-back stopped there): the next start writes the record
// the folder carries, so files and record agree, a fresh install's and an
// update's.
TEST_F(PackDownloadTest, AKillBetweenTheSwapAndTheRecordIsMendedAtTheNextStart) {
  for (bool update : {false, true}) {
    SCOPED_TRACE(update ? "update" : "fresh install");
    fs::remove_all(store("/girls"));
    plat::UserDefaults::standard().removeObjectForKey(store::VXDownloadRecords::kDefaultsKey);
    catalogue->getStoreObjectIndex(0)->setVerson(std::string("1.0"));
    girlsToInstall(update);
    const store::VXBeforeRecordHook previous = store::setBeforeRecordHook(&stopBeforeTheRecord);
    start(0);
    const bool placed = stage.runUntil([&] {
      stage.env.loop().advance(0.05);
      return stage.requestsFor("/packs/girls.zip") > 0 && !catalogue->isBusy() &&
             plat::readFile(store("/girls/pose01.pgp")).value_or("") == "new";
    });
    store::setBeforeRecordHook(previous);
    ASSERT_TRUE(placed);
    ASSERT_EQ(recordedVerson(), update ? "1.0" : "<none>") << "the kill left files and record apart";
    download.reset();
    auto next = store::VXStoreInstance::create(stage.baseUrl(), "en");
    ASSERT_TRUE(stage.runUntil([&] { return !next->isBusy(); }));
    EXPECT_EQ(recordedVerson(), update ? "2.0" : "1.0");
    EXPECT_EQ(store::VXDownloadRecords::all().size(), 1u);
    EXPECT_FALSE(plat::fileExists(store("/girls/.download-record.plist")));
    EXPECT_EQ(catalogue->getStoreObjectIndex(0)->checkDownloadListStatus(), std::nullopt);
    next.reset();
  }
}

// A record file this program did not leave in an installed pack's folder (an
// earlier build unpacked every entry of a pack's archive, that file among
// them) changes no record at the next start, whatever it claims, and goes:
// the pack still updates. Nor does a file the program left replace the
// record of another product installed in its folder.
TEST_F(PackDownloadTest, ARecordFileThisProgramDidNotLeaveChangesNoRecordAtTheStart) {
  enum class Left { ByAnEarlierBuild, WithATokenNeverNoted, WithANotedToken };
  struct Case {
    const char* what;
    const char* productId;
    const char* verson;
    Left left;
  };
  const Case cases[] = {
      {"another product, by an earlier build", "org.vexlo.store.couples", "1.0", Left::ByAnEarlierBuild},
      {"a higher version, by an earlier build", "org.vexlo.store.girls", "2.0", Left::ByAnEarlierBuild},
      {"a higher version, with a token never noted", "org.vexlo.store.girls", "2.0", Left::WithATokenNeverNoted},
      {"another product, with a noted token", "org.vexlo.store.couples", "1.0", Left::WithANotedToken},
  };
  const std::string file = store("/girls/") + store::VXPendingRecord::kFileName;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    catalogue->getStoreObjectIndex(0)->setVerson(std::string("1.0"));
    outcome.reset();
    start(0);
    finish();
    ASSERT_FALSE(outcome->message) << outcome->message.value_or("");
    const plat::Array records = store::VXDownloadRecords::all();
    plat::Dictionary claimed = records.front().asDictionary();
    claimed["productId"] = c.productId;
    claimed["verson"] = c.verson;
    if (c.left == Left::ByAnEarlierBuild)
      ASSERT_TRUE(plat::writeFileAtomically(file, plat::writePropertyList(plat::Value(claimed))).ok());
    else
      ASSERT_TRUE(store::VXPendingRecord::leave(store("/girls"), claimed,
                                                c.left == Left::WithANotedToken ? store::VXPendingRecord::newToken()
                                                                                : "a token never noted")
                      .ok());
    auto next = store::VXStoreInstance::create(stage.baseUrl(), "en");
    ASSERT_TRUE(stage.runUntil([&] { return !next->isBusy(); }));
    next.reset();
    EXPECT_EQ(store::VXDownloadRecords::all(), records) << "no record changed";
    EXPECT_FALSE(plat::fileExists(file));
    catalogue->getStoreObjectIndex(0)->setVerson(std::string("2.0"));
    EXPECT_EQ(catalogue->getStoreObjectIndex(0)->checkDownloadListStatus(), "update");
    outcome.reset();
    start(0);
    finish();
    EXPECT_FALSE(outcome->message) << outcome->message.value_or("");
    EXPECT_EQ(recordedVerson(), "2.0");
  }
}

int gRecordsAsked = 0;
bool stopTheSecondRecord() { return ++gRecordsAsked == 2; }

// Two hand-backs of one pack in turn (a bundle's and a single download's,
// say): both folders went in place, one after the other, before the first
// record is written, and the run is killed before the second's. The first
// record leaves the second's record file alone, so the next start writes
// the newer record.
TEST_F(PackDownloadTest, TwoHandBacksOfOnePackInTurnLeaveTheNewerRecord) {
  auto queue = catalogue->unpackQueue();
  storetest::UnpackGate gate;
  queue->run(gate.job(), [] {});
  start(0);
  ASSERT_TRUE(stage.runUntil([&] { return queue->pending() == 2; })) << "the first archive arrived";
  const auto first = download;
  catalogue->getStoreObjectIndex(0)->setVerson(std::string("2.0"));
  start(0);
  ASSERT_TRUE(stage.runUntil([&] { return queue->pending() == 3; })) << "the second archive arrived";
  // Both unpacks end before the main loop hears of either.
  auto unpacked = std::make_shared<plat::Semaphore>(0);
  queue->run([unpacked] { unpacked->signal(); }, [] {});
  gRecordsAsked = 0;
  const store::VXBeforeRecordHook previous = store::setBeforeRecordHook(&stopTheSecondRecord);
  gate.release();
  const bool bothPlaced = unpacked->wait(20);
  const bool handedBack = stage.runUntil([&] { return queue->pending() == 0; });
  store::setBeforeRecordHook(previous);
  ASSERT_TRUE(bothPlaced && handedBack);
  ASSERT_EQ(recordedVerson(), "1.0") << "the kill left the second record unwritten";
  auto next = store::VXStoreInstance::create(stage.baseUrl(), "en");
  ASSERT_TRUE(stage.runUntil([&] { return !next->isBusy(); }));
  next.reset();
  EXPECT_EQ(recordedVerson(), "2.0");
  EXPECT_EQ(store::VXDownloadRecords::all().size(), 1u);
  EXPECT_FALSE(plat::fileExists(store("/girls/") + store::VXPendingRecord::kFileName));
  EXPECT_EQ(catalogue->getStoreObjectIndex(0)->checkDownloadListStatus(), std::nullopt);
}

long smallFileSystemNames(const std::string&) { return 143; }

// The longest name is the store folder's file system's own: on one that
// takes 143 bytes (an encrypted home), a pack whose archive's name would be
// longer is refused before anything is requested.
TEST_F(PackDownloadTest, ANameLongerThanTheStoreFoldersFileSystemTakesIsRefusedBeforeAnyRequest) {
  const std::string pack = std::string(100, 'l') + ".xml";  // its archive's name: 150 bytes
  auto spec = storegen::defaultCatalogue();
  spec.packs.push_back({pack, "org.vexlo.store.long", "Long", "", "1.0", 3, ""});
  ASSERT_EQ(refresh(spec), "<nil>");
  const pose::VXStoreLayout::FileNameLimit previous = pose::VXStoreLayout::setFileNameLimit(&smallFileSystemNames);
  plat::LogCapture log;
  start(catalogue->getPackIndexByProudctId("org.vexlo.store.long"));
  finish();
  pose::VXStoreLayout::setFileNameLimit(previous);
  EXPECT_EQ(outcome->message, "The pack's name is too long for this disk.");
  EXPECT_TRUE(log.contains("longer than a file name may be"));
  EXPECT_EQ(stage.requestsFor("/packs/" + storegen::packStem(pack) + ".zip"), 0u) << "nothing requested";
}

// The start's sweep of what killed runs' downloads left spares this run's:
// a store started while a pack arrives (the data root's one program) leaves
// its partial body alone, and the pack installs.
TEST_F(PackDownloadTest, AStoreStartingMeanwhileLeavesARunningDownloadAlone) {
  vxtest::LoopbackResponse slow;
  slow.body = plat::readFile(stage.content.content.file("packs/girls.zip")).value_or("");
  ASSERT_FALSE(slow.body.empty());
  slow.trickleBytes = slow.body.size() / 8;
  slow.trickleInterval = 0.1;
  stage.answer("/packs/girls.zip", slow);
  start(0);
  const std::string tmp = plat::Paths::shared().temporary();
  ASSERT_TRUE(stage.runUntil([&] { return !items(tmp).empty(); })) << "the partial body is being written";
  auto started = store::VXStoreInstance::create(stage.baseUrl(), "en");
  ASSERT_TRUE(stage.runUntil([&] { return !started->isBusy(); })) << "its sweep ran";
  EXPECT_FALSE(items(tmp).empty());
  finish();
  EXPECT_FALSE(outcome->message) << outcome->message.value_or("");
  EXPECT_TRUE(plat::fileExists(store("/girls/pose01.pgp")));
  started.reset();
}

// A pack's download is held to the largest archive as its bytes arrive: an
// endless body (framed by the close that never comes, or by chunks), a
// length announced above it (refused before the body, which here is held
// back longer than the test waits), and a gzip body that inflates past it
// are stopped there, say so in words, and leave no file.
TEST_F(PackDownloadTest, AnEndlessOrOversizedPackStopsAtTheLargestArchive) {
  store::VXArchiveLimits limits = store::kStoreArchiveLimits;
  limits.maxArchiveSize = 1 << 20;
  catalogue->setArchiveLimits(limits);
  // Each ends well past the limit, so a download without one ends too.
  auto endless = vxtest::LoopbackResponse::endlessBody("application/zip");
  endless.closeAfterBodyBytes = 8 << 20;
  auto chunked = endless;
  chunked.framing = vxtest::LoopbackResponse::Framing::Chunked;
  vxtest::LoopbackResponse announced;
  announced.body = std::string(2 << 20, 'z');
  announced.stallAfterHead = 60;
  vxtest::LoopbackResponse inflating;
  inflating.body = std::string(8 << 20, '\0');
  inflating.gzip = true;
  const std::pair<const char*, vxtest::LoopbackResponse> cases[] = {
      {"endless", endless}, {"endless, chunked", chunked}, {"announced", announced}, {"inflating", inflating}};
  for (const auto& [what, response] : cases) {
    SCOPED_TRACE(what);
    stage.answer("/packs/girls.zip", response);
    outcome.reset();
    plat::LogCapture log;
    start(0);
    finish();
    EXPECT_EQ(outcome->message, "The pack is larger than 1 MB; the download was stopped.");
    EXPECT_TRUE(log.contains("The response is larger than the 1 MB allowed"));
    EXPECT_TRUE(outcome->records.empty());
    EXPECT_EQ(storeItems(), std::vector<std::string>{"vexlo_pro_store"}) << "no archive";
    EXPECT_TRUE(items(plat::Paths::shared().temporary()).empty()) << "no partial download";
  }
}

// A file the download or the unpack cannot write is said by its cause: a
// full disk (or quota) as such, anything else as a pack that could not be
// saved; the log keeps the engine's text with its path and the system's
// reason. No record, no archive, no half-unpacked folder.
TEST_F(PackDownloadTest, AFailedWriteIsSaidByItsCause) {
  struct Case {
    const char* what;
    std::string failing;  // where writes fail
    int error;
    const char* message;
    std::string logged;
  };
  const std::string temporary = plat::Paths::shared().temporary();
  const Case cases[] = {
      {"the download on a full disk", temporary + "/", ENOSPC, "There is not enough space on the disk for the pack.",
       "Failed to write to file at path '" + temporary + "/"},
      {"the download past a quota", temporary + "/", EDQUOT, "There is not enough space on the disk for the pack.",
       "Disk quota exceeded"},
      {"the download, another cause", temporary + "/", EIO, "The pack could not be saved.", "Input/output error"},
      {"the unpack on a full disk", store("/.unpack-"), ENOSPC, "There is not enough space on the disk for the pack.",
       "ZipBundle: cannot write " + store("/.unpack-")},
      {"the unpack, another cause", store("/.unpack-"), EIO, "The pack could not be saved.", "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    outcome.reset();
    plat::LogCapture log;
    {
      storetest::FailingWrites failing(c.failing, c.error);
      start(0);
      finish();
    }
    EXPECT_EQ(outcome->message, c.message);
    EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    EXPECT_TRUE(outcome->records.empty());
    EXPECT_EQ(storeItems(), std::vector<std::string>{"vexlo_pro_store"});
    EXPECT_TRUE(items(temporary).empty());
  }
  outcome.reset();
  start(0);
  finish();
  EXPECT_FALSE(outcome->message) << "with room again the pack downloads";
}

}  // namespace
