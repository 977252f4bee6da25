// The store screen against the loopback content server: what the action
// shows per entry status, selection and swipes, downloads through the
// download dialog (success, bundle, failure, cancel), the empty catalogue, and the hand-off to the card carousel when a
// pack opens and closes.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "kit/OutlineLabel.h"
#include "kit/VXBorderButton.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "pose/packs/VXImageObject.h"
#include "pose/packs/VXMyPackObject.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/StoreStage.h"
#include "store/VXBigPackCarousel.h"
#include "store/VXDownloadPackView.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/catalog/VXPackDownload.h"
#include "store/VXPackActionButton.h"
#include "store/VXProgressAlterView.h"
#include "store/VXSmallPackCarousel.h"
#include "store/VXStoreCameraScreen.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"
#include "store/VXStoreViewController.h"

namespace storescreentest {

namespace fs = std::filesystem;

// Stands in for the picker's card carousel: records what the screen asks.
class RecordingCards : public plat::View, public store::VXStoreCardCarousel {
 public:
  using plat::View::View;
  std::shared_ptr<plat::View> carouselView() override { return shared_from_this(); }
  void setMoveOffset(double offset) override { moveOffsets.push_back(offset); }
  void setPackIndex(long index) override { packIndexes.push_back(index); }
  bool cardsFlyToBox() override {
    ++flights;
    return flies;
  }
  void loadCardFinished(const std::optional<std::string>& error) override { reports.push_back(error.value_or("")); }
  void cancelImageLoading() override {}
  std::vector<double> moveOffsets;
  std::vector<long> packIndexes;
  std::vector<std::string> reports;
  int flights = 0;
  bool flies = true;
};

class RecordingCamera : public kit::VXViewController, public store::VXStoreCameraScreen {
 public:
  using kit::VXViewController::downloadPackFinished;
  void downloadPackFinished(const pose::VXCardList& cards) override { received.push_back(cards.size()); }
  std::vector<size_t> received;
};

class StoreScreenTest : public ::testing::Test {
 protected:
  storetest::StoreStage stage;
  std::shared_ptr<store::VXStoreInstance> catalogue;
  std::shared_ptr<store::VXStoreInstance> previous;
  std::shared_ptr<plat::Window> window;
  std::shared_ptr<RecordingCamera> camera = std::make_shared<RecordingCamera>();
  std::shared_ptr<store::VXStoreViewController> screen;
  std::vector<std::shared_ptr<RecordingCards>> madeCards;

  void SetUp() override {
    catalogue = store::VXStoreInstance::create(stage.baseUrl(), "en");
    previous = store::VXStoreInstance::setShared(catalogue);
    stage.env.loop().advance(store::VXStoreInstance::kLoadDelay);
    ASSERT_TRUE(stage.runUntil([&] { return catalogue->storeList().size() == 4 && !catalogue->isBusy(); }));
    window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    window->setRootViewController(stage.nav);
    window->makeKeyAndVisible();
    stage.nav->pushViewController(camera, false);
  }
  void TearDown() override {
    stage.nav->setViewControllers({stage.home}, false);
    run(0.1);
    screen.reset();
    stage.runUntil([&] { return !catalogue->isBusy(); });
    store::VXStoreInstance::setShared(previous);
    if (sourceBundle) plat::Bundle::setMain(sourceBundle);
  }
  // The built bundle has the artwork (buttons, boxes) drawn at build time,
  // which a screenshot should show; the test's own bundle comes back after.
  void useBuiltBundle() {
    const std::string built = std::string(VX_BINARY_DIR) + "/resources";
    if (plat::fileExists(built + "/Info.plist"))
      sourceBundle = plat::Bundle::setMain(std::make_shared<plat::Bundle>(built));
  }
  std::shared_ptr<plat::Bundle> sourceBundle;
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 0.02) stage.env.loop().advance(0.02);
  }
  void open() {
    screen = std::make_shared<store::VXStoreViewController>([this](const plat::Rect& frame) {
      auto cards = std::make_shared<RecordingCards>(frame);
      madeCards.push_back(cards);
      return cards;
    });
    stage.nav->pushViewController(screen, false);
    run(0.5);
  }
  void centre(long index) {
    screen->bigBoxView()->scrollToItemAtIndex(static_cast<int>(index), false);
    screen->bigBoxView()->refreshScreen();
    run(0.5);
  }
  // The action as the user sees it: the button's title, or the label's text.
  std::string action() {
    auto& bt = screen->purchaseBt();
    if (!bt.isHidden()) return "button " + bt.title().value_or("");
    if (auto label = screen->downloadedLabelIfMade(); label && !label->isHidden()) return "label " + label->text();
    return "nothing";
  }
  void tapAction() { screen->purchaseBt().sendActionsForControlEvents(plat::kControlEventTouchUpInside); }
  // Runs until the download has ended and the dialog armed its close.
  void untilDownloadEnded() {
    ASSERT_TRUE(screen->packDownloadView());
    ASSERT_TRUE(stage.runUntil([&] {
      stage.env.loop().advance(0.05);
      return screen->packDownloadView()->hasTapGesture();
    }));
  }
  // Runs until the dialog has closed itself and the screen removed it.
  void finishDownload() {
    ASSERT_TRUE(stage.runUntil([&] {
      stage.env.loop().advance(0.05);
      return screen->packDownloadView() == nullptr;
    }));
  }
  void cancelDownload() {
    ASSERT_TRUE(screen->packDownloadView());
    screen->packDownloadView()->downloadView()->cancelBt()->sendActionsForControlEvents(
        plat::kControlEventTouchUpInside);
    run(0.5);
    EXPECT_FALSE(screen->packDownloadView()) << "the closed dialog is removed";
  }
  std::shared_ptr<store::VXStoreObject> entry(const std::string& productId) {
    return catalogue->getStoreObjectByProductId(productId);
  }
  // A pack on disk with `files` entries and a record at `verson`.
  void own(const std::string& productId, const std::string& verson, int files) {
    auto e = entry(productId);
    auto saved = e->verson();
    e->setVerson(verson);
    store::VXDownloadRecords::add(*e);
    e->setVerson(saved);
    auto folder = *pose::VXStoreLayout::packFolderPath(*e->pack());
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i) ASSERT_TRUE(plat::writeFileAtomically(folder + "/f" + std::to_string(i), "x").ok());
  }
};

TEST_F(StoreScreenTest, ActionFollowsEachEntryStatus) {
  struct Case {
    const char* name;
    const char* productId;
    const char* ownedVerson;  // null: no record
    int filesOnDisk;
    std::string expected;
  } cases[] = {
      {"not downloaded", "org.vexlo.store.girls", nullptr, 0, "button Download"},
      {"downloaded, same version", "org.vexlo.store.girls", "1.0", 3, "label Downloaded"},
      {"downloaded, older version", "org.vexlo.store.couples", "0.9", 3, "button Update"},
      {"owned but missing on disk", "org.vexlo.store.couples", "1.0", 0, "button Download"},
      {"owned, half unpacked", "org.vexlo.store.girls", "1.0", 2, "button Download"},
      {"rate to unlock", "org.vexlo.store.kids", nullptr, 0, "button Free"},
      {"bundle", "org.vexlo.store.bundle", nullptr, 0, "label Downloaded"},
  };
  open();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(pose::VXStoreLayout::storeFolder() + "/girls");
    fs::remove_all(pose::VXStoreLayout::storeFolder() + "/couples");
    plat::UserDefaults::standard().removeObjectForKey(store::VXDownloadRecords::kDefaultsKey);
    if (c.ownedVerson) own(c.productId, c.ownedVerson, c.filesOnDisk);
    long index = catalogue->getPackIndexByProudctId(c.productId);
    centre(index);
    EXPECT_EQ(action(), c.expected);
    EXPECT_EQ(screen->titleLabel().text(), entry(c.productId)->name().value_or(""));
    EXPECT_EQ(screen->purchaseBt().packIndex(), index);
  }
}

TEST_F(StoreScreenTest, ActionPulsesOnlyForAnotherEntry) {
  open();
  centre(0);
  auto& bt = screen->purchaseBt();
  bt.layer().removeAllAnimations();
  screen->changePurchaseStatus(std::string("download"), 0);
  EXPECT_TRUE(bt.layer().animationKeys().empty()) << "same entry: no pulse";
  screen->changePurchaseStatus(std::string("update"), 1);
  EXPECT_FALSE(bt.layer().animationKeys().empty()) << "another entry pulses";
}

TEST_F(StoreScreenTest, SelectionAndSwipesMoveTheCentredEntry) {
  open();
  centre(0);
  auto& big = *screen->bigBoxView();
  // A box chosen while the row is still: the row scrolls, then the texts follow.
  big.scrollToItemAtIndex(1, true);
  run(1.0);
  EXPECT_EQ(screen->titleLabel().text(), "Couples");
  EXPECT_EQ(screen->detailLabel().text(), *entry("org.vexlo.store.couples")->description());
  screen->rightSwipeDetail();
  run(1.0);
  screen->rightSwipeDetail();
  run(1.0);
  EXPECT_EQ(big.currentItemIndex(), 0) << "a right swipe on the first entry stays";
  for (int i = 0; i < 5; ++i) {
    screen->leftSwipeDetail();
    run(1.0);
  }
  EXPECT_EQ(big.currentItemIndex(), 3) << "a left swipe on the last entry stays";
  // The centred box opens the pack; a box chosen while the row moves does not.
  big.scrollToItemAtIndex(1, true);
  run(0.1);
  big.didSelectItemAtIndex(big, big.currentItemIndex());
  run(1.0);
  EXPECT_FALSE(screen->isPackOpen());
  big.didSelectItemAtIndex(big, big.currentItemIndex());
  run(1.0);
  EXPECT_TRUE(screen->isPackOpen());
  // Swipes do nothing while a pack is open.
  screen->leftSwipeDetail();
  run(1.0);
  EXPECT_EQ(big.currentItemIndex(), 1);
}

TEST_F(StoreScreenTest, DownloadRecordsThePackAndHandsItsCardsOn) {
  open();
  centre(0);
  tapAction();
  auto dialog = screen->packDownloadView();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->superview(), screen->view().get());
  EXPECT_EQ(dialog->packIndex(), 0);
  EXPECT_EQ(dialog->downloadView()->waitingLabel()->text(), "Downloading, please wait...");
  untilDownloadEnded();
  EXPECT_EQ(action(), "label Downloaded") << "the action changes while the dialog shows the outcome";
  run(store::VXProgressAlterView::kCloseDelay - 0.2);
  EXPECT_EQ(screen->packDownloadView(), dialog) << "the outcome stays on show";
  finishDownload();
  EXPECT_TRUE(dialog->isDismissed());
  EXPECT_FALSE(dialog->superview());
  EXPECT_EQ(action(), "label Downloaded");
  auto records = store::VXDownloadRecords::all();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].asDictionary().at("productId").asString(), "org.vexlo.store.girls");
  EXPECT_EQ(camera->received, (std::vector<size_t>{4}));
  EXPECT_EQ(plat::UserDefaults::standard().stringForKey("cameraProductId"), "org.vexlo.store.girls");
  const auto& cards = pose::VXMyPackObject::sharedInstance().localCardsArray();
  ASSERT_TRUE(cards && !cards->empty());
  EXPECT_EQ(cards->front()->productId(), "org.vexlo.store.girls");
}

TEST_F(StoreScreenTest, BundleDownloadRefreshesTheCentredEntry) {
  open();
  centre(0);
  ASSERT_EQ(action(), "button Download");
  auto ids = entry("org.vexlo.store.bundle")->packProductsIds();
  screen->startDownloadMultiPacks("Downloading, please wait...", ids);
  ASSERT_TRUE(screen->packDownloadView());
  EXPECT_EQ(screen->packDownloadView()->packIndex(), -1);
  EXPECT_EQ(screen->packDownloadView()->downloadView()->productPacks(), ids);
  untilDownloadEnded();
  // The bundle holds the centred pack: its action follows at once.
  EXPECT_EQ(action(), "label Downloaded");
  EXPECT_EQ(store::VXDownloadRecords::all().size(), ids.size());
  finishDownload();
  EXPECT_EQ(action(), "label Downloaded");
}

TEST_F(StoreScreenTest, FailedOrCancelledDownloadLeavesTheScreenUsable) {
  open();
  centre(0);
  stage.answer("/packs/girls.zip", vxtest::LoopbackResponse::text("gone", 404));
  tapAction();
  finishDownload();
  EXPECT_EQ(action(), "button Download");
  EXPECT_TRUE(screen->purchaseBt().isEnabled());
  EXPECT_TRUE(store::VXDownloadRecords::all().empty());

  // Cancel while the archive is on its way.
  vxtest::LoopbackResponse slow = vxtest::LoopbackResponse::text("late");
  slow.delayBeforeHead = 5;
  stage.answer("/packs/girls.zip", slow);
  tapAction();
  ASSERT_TRUE(screen->packDownloadView());
  run(0.4);
  auto running = screen->packDownloadView()->downloadView()->download();
  ASSERT_TRUE(running && running->isRunning());
  cancelDownload();
  EXPECT_FALSE(running->isRunning());
  EXPECT_EQ(action(), "button Download");
  EXPECT_TRUE(screen->purchaseBt().isEnabled());
  // The button still acts, with a new dialog.
  tapAction();
  EXPECT_TRUE(screen->packDownloadView());
  cancelDownload();
  EXPECT_TRUE(store::VXDownloadRecords::all().empty());
}

// A tap on the action right after Cancel, while the cancelled dialog still
// falls out, starts the download: the closing dialog makes way for a new
// one at once, tells no one when its fall-out ends, and the pack installs.
TEST_F(StoreScreenTest, ARetryTappedWhileTheCancelledDialogClosesStartsTheDownload) {
  open();
  centre(0);
  const vxtest::LoopbackResponse whole = [&] {
    vxtest::LoopbackResponse r;
    r.body = plat::readFile(stage.content.content.file("packs/girls.zip")).value_or("");
    return r;
  }();
  vxtest::LoopbackResponse late = vxtest::LoopbackResponse::text("late");
  late.delayBeforeHead = 5;
  stage.answer("/packs/girls.zip", late);
  tapAction();
  const auto cancelled = screen->packDownloadView();
  ASSERT_TRUE(cancelled);
  run(0.4);
  cancelled->downloadView()->cancelBt()->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
  run(0.1);
  ASSERT_FALSE(cancelled->isDismissed()) << "the cancelled dialog still falls out";
  stage.answer("/packs/girls.zip", whole);
  const plat::Point button =
      screen->purchaseBt().superview()->convertPointTo(screen->purchaseBt().center(), window.get());
  window->sendTouches({{0, button, plat::TouchPhase::Began}});
  window->sendTouches({{0, button, plat::TouchPhase::Ended}});
  const auto retry = screen->packDownloadView();
  ASSERT_TRUE(retry);
  EXPECT_NE(retry, cancelled) << "the tap started a new dialog";
  run(0.5);
  EXPECT_EQ(screen->packDownloadView(), retry) << "the old dialog's close took nothing away";
  finishDownload();
  EXPECT_EQ(store::VXDownloadRecords::all().size(), 1u);
  EXPECT_TRUE(plat::fileExists(pose::VXStoreLayout::storeFolder() + "/girls/pose01.pgp"));
  EXPECT_EQ(action(), "label Downloaded");
}

// When the dialog goes, the action is read afresh whatever the outcome. Here
// an update is attempted and the pack's folder is lost meanwhile: failed or
// cancelled, the entry must now be downloaded whole.
TEST_F(StoreScreenTest, AfterAFailedOrCancelledUpdateTheActionShowsWhatIsLeftToDo) {
  const std::string couples = "org.vexlo.store.couples";
  const std::string folder = pose::VXStoreLayout::storeFolder() + "/couples";
  vxtest::LoopbackResponse late = vxtest::LoopbackResponse::text("late");
  late.delayBeforeHead = 5;
  const struct Case {
    const char* what;
    vxtest::LoopbackResponse answer;
    bool cancel;
  } cases[] = {
      {"failed", vxtest::LoopbackResponse::text("gone", 404), false},
      {"cancelled", late, true},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    own(couples, "0.9", 3);
    centre(catalogue->getPackIndexByProudctId(couples));
    ASSERT_EQ(action(), "button Update");
    stage.answer("/packs/couples.zip", c.answer);
    tapAction();
    ASSERT_TRUE(screen->packDownloadView());
    run(0.4);
    fs::remove_all(folder);
    if (c.cancel) cancelDownload();
    else finishDownload();
    EXPECT_EQ(action(), "button Download");
    EXPECT_TRUE(screen->purchaseBt().isEnabled());
  }
}

TEST_F(StoreScreenTest, EmptyCatalogueOffersNothingAndOpensNothing) {
  catalogue->setStoreListArrays({});
  open();
  screen->parseStoreXmlFinished(std::nullopt);
  run(0.5);
  auto& big = *screen->bigBoxView();
  EXPECT_EQ(big.numberOfItems(), 0);
  EXPECT_EQ(action(), "nothing");
  screen->leftSwipeDetail();
  screen->rightSwipeDetail();
  big.didSelectItemAtIndex(big, 0);
  screen->switchPacklist(0);
  run(1.0);
  EXPECT_FALSE(screen->isPackOpen());
  EXPECT_FALSE(screen->bigBoxView()->isHidden());
  screen->purchaseProduct();
  EXPECT_FALSE(screen->packDownloadView());
  EXPECT_EQ(screen->titleLabel().text(), "");
}

TEST_F(StoreScreenTest, OpeningHandsTheEntryToTheCardCarouselAndClosingTakesItBack) {
  open();
  centre(1);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    screen->switchPacklist(1);
    run(1.0);
    ASSERT_TRUE(screen->isPackOpen());
    EXPECT_TRUE(screen->bigBoxView()->isHidden());
    EXPECT_TRUE(screen->detailLabel().isHidden());
    ASSERT_EQ(madeCards.size(), static_cast<size_t>(round + 1)) << "a new card carousel each opening";
    auto cards = madeCards.back();
    EXPECT_EQ(cards->packIndexes, (std::vector<long>{1}));
    ASSERT_EQ(cards->moveOffsets.size(), 1u);
    EXPECT_DOUBLE_EQ(cards->moveOffsets[0], screen->smallBoxView()->center().y - cards->center().y);
    EXPECT_FALSE(cards->isHidden());
    // The title sits above the back button; the counter shows.
    const double gap = screen->backButton()->frame().minY() - screen->titleLabel().frame().minY();
    EXPECT_EQ(gap, plat::Screen::main().bounds().height() >= 568 ? 50 : 30);
    screen->changePackIndex(std::string("1 / 3"));
    run(0.5);
    EXPECT_EQ(screen->indexLabel().text(), "1 / 3");
    // A chosen card acts as the action button does.
    screen->selectPackCard();
    cancelDownload();
    // Closing: the cards fly, then the boxes grow back.
    auto& small = *screen->smallBoxView();
    small.didSelectItemAtIndex(small, small.currentItemIndex());
    EXPECT_EQ(cards->flights, 1);
    EXPECT_TRUE(screen->isPackOpen()) << "waits for the cards";
    screen->flyToBoxFinishedAnimation();
    run(1.0);
    EXPECT_FALSE(screen->isPackOpen());
    EXPECT_FALSE(screen->smallBoxView());
    EXPECT_FALSE(screen->cardCarousel());
    EXPECT_FALSE(screen->hasIndexLabel());
    EXPECT_FALSE(screen->bigBoxView()->isHidden());
    EXPECT_FALSE(screen->detailLabel().isHidden());
    EXPECT_EQ(screen->bigBoxView()->currentItemIndex(), 1);
  }
  // Cards that cannot fly (none were read) do not keep the pack open.
  screen->switchPacklist(1);
  run(1.0);
  madeCards.back()->flies = false;
  screen->switchToBigPackList(1);
  run(1.0);
  EXPECT_FALSE(screen->isPackOpen());
}

TEST_F(StoreScreenTest, ClosingReturnsToTheEntryOfTheSmallRow) {
  open();
  centre(0);
  screen->switchPacklist(0);
  run(1.0);
  ASSERT_TRUE(screen->isPackOpen());
  auto& small = *screen->smallBoxView();
  small.scrollToItemAtIndex(2, true);
  run(1.0);
  EXPECT_EQ(madeCards.back()->packIndexes, (std::vector<long>{0, 2}));
  EXPECT_EQ(screen->titleLabel().text(), "Kids");
  screen->switchToBigPackList(2);
  screen->flyToBoxFinishedAnimation();
  run(1.0);
  EXPECT_EQ(screen->bigBoxView()->currentItemIndex(), 2);
  EXPECT_EQ(screen->detailLabel().text(), *entry("org.vexlo.store.kids")->description());
}

// Absurd picture sizes in the catalogue (9999999 wide and 0 high, or the
// other way round) are held to the screen: with a pack open, every box can
// be seen and tapped, and the back and action buttons stay in sight and
// under the finger. The screenshot is written to
// <build>/screenshots/store/absurd-picture-sizes.png.
TEST_F(StoreScreenTest, AbsurdPictureSizesKeepTheControlsOnScreenAndTappable) {
  useBuiltBundle();
  for (size_t i = 0; i < catalogue->storeList().size(); ++i) {
    auto& entry = *catalogue->storeList()[i];
    for (auto* box : {&entry.bigbox(), &entry.smallbox(), &entry.openbox()}) {
      box->setWidth(std::string(i % 2 == 0 ? "9999999" : "0"));
      box->setHeight(std::string(i % 2 == 0 ? "0" : "9999999"));
    }
  }
  open();
  centre(0);
  screen->switchPacklist(0);
  run(1.0);
  ASSERT_TRUE(screen->isPackOpen());

  const std::string folder = std::string(VX_BINARY_DIR) + "/screenshots/store";
  ASSERT_TRUE(plat::makeDirectories(folder));
  plat::Compositor compositor;
  auto shown = compositor.renderView(*window);
  ASSERT_TRUE(shown->savePNG(folder + "/absurd-picture-sizes.png").ok());
  // Nothing of the boxes shows over the controls: the middle band of each
  // control (where its picture is opaque) looks the same with the boxes and
  // the cards hidden.
  std::vector<plat::View*> rows = {screen->smallBoxView().get()};
  if (screen->cardCarousel()) rows.push_back(screen->cardCarousel()->carouselView().get());
  for (auto* row : rows) row->setHidden(true);
  plat::Compositor bare;
  auto without = bare.renderView(*window);
  for (auto* row : rows) row->setHidden(false);
  auto sameBand = [&](const plat::View& control) {
    const plat::Rect frame = control.superview()->convertRectTo(control.frame(), window.get());
    const double scale = shown->scale();
    int differing = 0;
    for (int y = int((frame.midY() - 8) * scale); y < int((frame.midY() + 8) * scale); ++y)
      for (int x = int((frame.minX() + 12) * scale); x < int((frame.maxX() - 12) * scale); ++x)
        differing += shown->pixelAt(x, y) == without->pixelAt(x, y) ? 0 : 1;
    return differing;
  };
  EXPECT_EQ(sameBand(*screen->backButton()), 0);
  EXPECT_EQ(sameBand(screen->purchaseBt()), 0);

  const plat::Rect bounds = window->bounds();
  auto& small = *screen->smallBoxView();
  for (int i = 0; i < small.numberOfItems(); ++i) {
    auto box = small.itemViewAtIndex(i);
    ASSERT_TRUE(box);
    SCOPED_TRACE(i);
    EXPECT_GE(box->bounds().width(), pose::VXImageObject::kMinLength);
    EXPECT_GE(box->bounds().height(), pose::VXImageObject::kMinLength);
    EXPECT_LE(box->bounds().width(), bounds.width());
    EXPECT_LE(box->bounds().height(), bounds.height());
  }
  // Each control is what a finger touches at its centre and near each of
  // its edges: nothing lies over any part of it.
  auto touched = [&](const plat::View& control) {
    const plat::Rect frame = control.superview()->convertRectTo(control.frame(), window.get());
    const double in = 6;
    for (plat::Point p : {plat::Point{frame.midX(), frame.midY()}, plat::Point{frame.minX() + in, frame.midY()},
                          plat::Point{frame.maxX() - in, frame.midY()}, plat::Point{frame.midX(), frame.minY() + in},
                          plat::Point{frame.midX(), frame.maxY() - in}}) {
      SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
      EXPECT_TRUE(bounds.contains(p));
      const plat::View* hit = window->hitTest(p, nullptr);
      EXPECT_TRUE(hit && (hit == &control || hit->isDescendantOfView(&control)));
    }
  };
  touched(*screen->backButton());
  ASSERT_FALSE(screen->purchaseBt().isHidden());
  touched(screen->purchaseBt());
  // A tap on the action starts the download.
  const plat::Point action =
      screen->purchaseBt().superview()->convertPointTo(screen->purchaseBt().center(), window.get());
  window->sendTouches({{0, action, plat::TouchPhase::Began}});
  run(0.05);
  window->sendTouches({{0, action, plat::TouchPhase::Ended}});
  run(0.5);
  EXPECT_TRUE(screen->packDownloadView());
  if (screen->packDownloadView()) cancelDownload();
}

// A refresh that fails while the list it had is kept says so where it covers
// neither the centred box nor the pack's title, description and buttons,
// and shows whole (the longest message on two lines).
// The screenshot of the longest is written to
// <build>/screenshots/store/failed-refresh.png.
TEST_F(StoreScreenTest, AFailedRefreshSaysSoWithoutCoveringTheListItKeeps) {
  useBuiltBundle();
  open();
  centre(1);
  auto& big = *screen->bigBoxView();
  struct Case {
    const char* what;
    std::optional<vxtest::LoopbackResponse> answer;
    int failingWrites;
    const char* message;
  };
  const Case cases[] = {
      {"a server error", vxtest::LoopbackResponse::text("down for maintenance", 503), 0, "The store could not be read"},
      {"a full disk", std::nullopt, ENOSPC, "There is not enough space on the disk for the store."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.answer) stage.answer("/vexlo_pro_store.zip", *c.answer);
    {
      std::optional<storetest::FailingWrites> failing;
      if (c.failingWrites) failing.emplace(stage.env.root() + "/", c.failingWrites);
      catalogue->downloadStoreXml();
      // Readying ends with the request's own report on the main loop.
      ASSERT_TRUE(stage.runUntil([&] { return !catalogue->isReadyingStoreData() && !catalogue->isBusy(); }));
    }
    run(1.0);
    ASSERT_TRUE(big.errorLabelIfShown());
    const plat::Label& message = *big.errorLabelIfShown();
    EXPECT_EQ(message.text(), c.message);
    EXPECT_EQ(big.numberOfItems(), 4) << "the list is kept";
    auto inWindow = [&](const plat::View& v) { return v.superview()->convertRectTo(v.frame(), window.get()); };
    const plat::Rect shown = inWindow(message);
    EXPECT_TRUE(window->bounds().contains(plat::Point{shown.minX(), shown.minY()}));
    const plat::Rect text = message.textRectForBounds(plat::Rect(0, 0, shown.width(), 10000), 0);
    EXPECT_LE(text.height(), shown.height()) << "the whole message shows";
    for (const plat::View* other : {static_cast<const plat::View*>(big.currentItemView().get()),
                                    static_cast<const plat::View*>(&screen->titleLabel()),
                                    static_cast<const plat::View*>(&screen->detailLabel()),
                                    static_cast<const plat::View*>(screen->backButton().get()),
                                    static_cast<const plat::View*>(&screen->purchaseBt())}) {
      ASSERT_TRUE(other);
      EXPECT_FALSE(shown.intersects(inWindow(*other)));
    }
  }
  const std::string folder = std::string(VX_BINARY_DIR) + "/screenshots/store";
  ASSERT_TRUE(plat::makeDirectories(folder));
  plat::Compositor compositor;
  ASSERT_TRUE(compositor.renderView(*window)->savePNG(folder + "/failed-refresh.png").ok());
}

}  // namespace storescreentest
