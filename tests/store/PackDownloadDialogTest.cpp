// The pack download dialog over the loopback content server on the virtual
// clock: success, failure, cancel and the taps that close it, and what the
// screens on the navigation stack hear.

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/VXBorderButton.h"
#include "kit/VXProgressView.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/StoreStage.h"
#include "store/VXDownloadPackView.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/catalog/VXPackDownload.h"
#include "store/VXPackDownloadScreens.h"
#include "store/VXProgressAlterView.h"
#include "store/VXStoreHomeScreen.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"

namespace packdialogtest {

// A fake store screen that records each callback as one string in `calls`, in the order it
// arrives, so a test can compare the exact sequence. Tests put it on `stage.nav` so the dialog can
// reach it.
class RecordingStoreScreen : public kit::VXViewController,
                             public store::VXStoreScreenKind,
                             public store::VXPackDownloadStoreScreen {
 public:
  void downloadPackFinished(const plat::Value& record) override {
    // Reads "productId" without a null check. Only the picker below handles a null record.
    calls.push_back("downloadPackFinished " + record["productId"].asString());
  }
  void packDownloadFinished(const std::optional<std::string>& message) override {
    calls.push_back("packDownloadFinished " + message.value_or("<nil>"));
  }
  // Logs only whether a record came, not its contents, followed by the pack index. For example, a
  // single-pack download of index 0 logs "changePurchaseStatus <nil> 0".
  void changePurchaseStatus(const std::optional<plat::Dictionary>& record, long packIndex) override {
    calls.push_back(std::string("changePurchaseStatus ") + (record ? "record" : "<nil>") + " " +
                    std::to_string(packIndex));
  }
  std::vector<std::string> calls;
};

// A picker that only hears `downloadPackFinished`. A null record is logged as "<nil>", which is
// how a failed download reaches it once the dialog closes.
class RecordingPicker : public kit::VXViewController, public store::VXPackDownloadPickerScreen {
 public:
  void downloadPackFinished(const plat::Value& record) override {
    calls.push_back("downloadPackFinished " + (record.isNull() ? std::string("<nil>") : record["productId"].asString()));
  }
  std::vector<std::string> calls;
};

class PackDownloadDialogTest : public ::testing::Test {
 protected:
  storetest::StoreStage stage;
  std::shared_ptr<store::VXStoreInstance> catalogue;
  // Holds the shared instance from before `SetUp`, so `TearDown` can put it back after this test's
  // catalogue replaced it.
  std::shared_ptr<store::VXStoreInstance> previous;
  std::shared_ptr<plat::Window> window;
  std::shared_ptr<RecordingStoreScreen> storeScreen = std::make_shared<RecordingStoreScreen>();
  std::shared_ptr<store::VXProgressAlterView> dialog;

  // Advancing by `kLoadDelay` fires the catalogue's deferred load on the virtual clock. The loop
  // then runs until the catalogue lists its four entries and is idle, because the tests index
  // those entries directly (0 is the girls pack).
  void SetUp() override {
    catalogue = store::VXStoreInstance::create(stage.baseUrl(), "en");
    previous = store::VXStoreInstance::setShared(catalogue);
    loop().advance(store::VXStoreInstance::kLoadDelay);
    ASSERT_TRUE(stage.runUntil([&] { return catalogue->storeList().size() == 4 && !catalogue->isBusy(); }));
    // The window covers the main screen, so the dialog's frame and the tapped points share one
    // coordinate space.
    window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
  }
  // The dialog goes first, then the catalogue must become idle before the shared instance is
  // restored, so no background work outlives the test.
  void TearDown() override {
    dialog.reset();
    stage.runUntil([&] { return !catalogue->isBusy(); });
    store::VXStoreInstance::setShared(previous);
  }
  plat::RunLoop& loop() { return stage.env.loop(); }
  // An empty `bundle` leaves the dialog in single-pack mode. `showAnimation` starts the drop-in,
  // and the download itself only starts once the screen has dimmed (see the 0.31 s step below).
  void show(long index, std::vector<std::string> bundle = {}) {
    dialog = std::make_shared<store::VXProgressAlterView>(window->bounds());
    window->addSubview(dialog);
    dialog->setPackIndex(index);
    if (!bundle.empty()) dialog->setPacksArray(bundle);
    dialog->setLoadingMessage("Downloading, please wait...");
    dialog->showAnimation();
  }
  // Runs the loop (network in real time, the clock in small steps) until the
  // download has ended and the dialog armed its close.
  void untilEnded() {
    ASSERT_TRUE(stage.runUntil([&] {
      loop().advance(0.05);
      // The tap gesture is only installed once the download has ended, so its presence marks the
      // end of success and failure alike.
      return dialog->hasTapGesture();
    }));
  }
  // A touch that begins and ends 0.05 s apart is short enough to count as a tap. The extra 0.02 s
  // lets the handler run.
  void tap(plat::Point p) {
    window->sendTouches({{0, p, plat::TouchPhase::Began}});
    loop().advance(0.05);
    window->sendTouches({{0, p, plat::TouchPhase::Ended}});
    loop().advance(0.02);
  }
  // Sorted, so comparisons do not depend on the order the directory lists its entries.
  std::vector<std::string> storeItems() {
    std::vector<std::string> out;
    for (const auto& item : std::filesystem::directory_iterator(pose::VXStoreLayout::storeFolder()))
      out.push_back(item.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(PackDownloadDialogTest, DownloadDropsInRunsAndClosesItselfAfterSuccess) {
  auto picker = std::make_shared<RecordingPicker>();
  // The picker sits below the store screen. It still hears `downloadPackFinished`, but not the
  // close (see the final check).
  stage.nav->setViewControllers({stage.home, picker, storeScreen}, false);
  show(0);
  auto box = dialog->downloadView();
  EXPECT_TRUE(dialog->downloadView()->layer().animationForKey("Move Messagebox"));
  EXPECT_TRUE(dialog->vexloIconView()->layer().animationForKey("Scale Icon"));
  EXPECT_FALSE(box->download()) << "the download waits for the screen to dim";
  // Just past the dimming, which is when the download is created.
  loop().advance(0.31);
  EXPECT_DOUBLE_EQ(dialog->alphaView()->alpha(), store::VXProgressAlterView::kDimmedAlpha);
  ASSERT_TRUE(box->download());
  EXPECT_TRUE(box->progressIfMade());

  untilEnded();
  // The purchase status changes before the record is announced.
  EXPECT_EQ(storeScreen->calls, (std::vector<std::string>{"changePurchaseStatus <nil> 0",
                                                          "downloadPackFinished org.vexlo.store.girls"}));
  EXPECT_EQ(picker->calls, std::vector<std::string>{"downloadPackFinished org.vexlo.store.girls"});
  ASSERT_TRUE(box->doneImageView());
  EXPECT_DOUBLE_EQ(box->doneImageView()->alpha(), 1);
  EXPECT_TRUE(box->cancelBt()->isHidden());
  EXPECT_FALSE(box->progressIfMade());
  EXPECT_EQ(store::VXDownloadRecords::all().size(), 1u);
  EXPECT_TRUE(plat::fileExists(pose::VXStoreLayout::storeFolder() + "/girls/pose01.pgp"));

  // `kCloseDelay - 0.1` leaves the dialog up. The next 0.5 s takes it past `kCloseDelay + 0.4`, by
  // which time the close has finished.
  loop().advance(store::VXProgressAlterView::kCloseDelay - 0.1);
  EXPECT_FALSE(dialog->isDismissed());
  loop().advance(0.5);
  EXPECT_TRUE(dialog->isDismissed());
  EXPECT_FALSE(dialog->downloadView());
  EXPECT_TRUE(dialog->subviews().empty());
  EXPECT_EQ(storeScreen->calls.back(), "packDownloadFinished <nil>");
  EXPECT_EQ(picker->calls.size(), 1u) << "the picker is not on top";
}

TEST_F(PackDownloadDialogTest, FailuresShowTheirReasonAndCloseWithoutARecord) {
  struct Case {
    const char* what;
    std::optional<vxtest::LoopbackResponse> response;
    long index;
    const char* message;
    std::string pack = "girls.xml";  // the entry's pack name
  };
  // Cases without a response keep whatever the stage last served. Each of them ends before a
  // request is made: no entry exists at -1, or the name is refused first.
  const Case cases[] = {
      {"not found", vxtest::LoopbackResponse::text("missing", 404), 0, "File does not exist!"},
      {"not a zip", vxtest::LoopbackResponse::text("garbage, not an archive"), 0, "The pack could not be unpacked"},
      {"no entry", std::nullopt, -1, "File does not exist!"},
      // Refused for its name before the download.
      {"a name too long", std::nullopt, 0, "The pack's name is too long for this disk.",
       std::string(250, 'g') + ".xml"},
      {"the couples pack's folder under folded case", std::nullopt, 0,
       "The pack would share its folder with another pack.", "Couples.xml"},
      {"the catalogue's folder", std::nullopt, 0, "The store cannot keep a pack of this name.",
       "vexlo_pro_store.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto picker = std::make_shared<RecordingPicker>();
    stage.nav->setViewControllers({stage.home, picker}, false);
    if (c.response) stage.answer("/packs/girls.zip", *c.response);
    // Each case sets the pack name, so the default "girls.xml" restores entry 0 after a hostile
    // name.
    catalogue->getStoreObjectIndex(0)->setPack(c.pack);
    show(c.index);
    untilEnded();
    auto box = dialog->downloadView();
    loop().advance(0.01);
    EXPECT_EQ(box->messageLabel()->text(), c.message);
    EXPECT_DOUBLE_EQ(box->messageLabel()->alpha(), 1);
    EXPECT_DOUBLE_EQ(box->cancelBt()->alpha(), 0);
    EXPECT_DOUBLE_EQ(box->waitingLabel()->alpha(), 0);
    EXPECT_FALSE(box->doneImageView());
    EXPECT_TRUE(store::VXDownloadRecords::all().empty());
    // Before the close, the picker has heard nothing. The null record only reaches it when the
    // dialog closes.
    EXPECT_TRUE(picker->calls.empty());
    loop().advance(store::VXProgressAlterView::kCloseDelay + 0.4);
    EXPECT_TRUE(dialog->isDismissed()) << "a failure never leaves the dialog up";
    EXPECT_EQ(picker->calls, std::vector<std::string>{"downloadPackFinished <nil>"});
    // Only the catalogue's folder remains: no archive and no pack folder.
    EXPECT_EQ(storeItems(), std::vector<std::string>{"vexlo_pro_store"});
  }
}

TEST_F(PackDownloadDialogTest, CancelRemovesThePartialArchiveAndTellsTheStoreScreen) {
  stage.nav->setViewControllers({stage.home, storeScreen}, false);
  vxtest::LoopbackResponse slow;
  // 400000 bytes at 1000 bytes every 0.02 s take about 8 s, so the body is still arriving when
  // Cancel is pressed.
  slow.body = std::string(400000, 'x');
  slow.trickleBytes = 1000;
  slow.trickleInterval = 0.02;
  stage.answer("/packs/girls.zip", slow);
  show(0);
  loop().advance(0.31);
  ASSERT_TRUE(stage.runUntil([&] { return stage.requestsFor("/packs/girls.zip") > 0; }));
  // The predicate never holds, so this simply runs the loop for 0.2 s and lets some bytes arrive.
  stage.env.loop().runUntil([] { return false; }, 0.2);
  auto running = dialog->downloadView()->download();
  ASSERT_TRUE(running->isRunning());
  // Simulates a tap on Cancel by sending the control's touch-up-inside action.
  dialog->downloadView()->cancelBt()->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
  EXPECT_FALSE(running->isRunning());
  loop().advance(0.4);
  EXPECT_TRUE(dialog->isDismissed());
  // Stopping the server and draining before the checks ensures no late callback can add to
  // `calls`.
  stage.server.stop();
  stage.drain();
  // The cancelled download reports only the close: no purchase status and no record.
  EXPECT_EQ(storeScreen->calls, std::vector<std::string>{"packDownloadFinished <nil>"});
  EXPECT_TRUE(store::VXDownloadRecords::all().empty());
  EXPECT_EQ(storeItems(), std::vector<std::string>{"vexlo_pro_store"});
}

// Cancel once the unpacked pack is going in place comes too late: the
// dialog says so by taking the Cancel button away and stays up, and the
// download ends as any other: the pack installed and recorded, the screens
// told, the done mark shown.
TEST_F(PackDownloadDialogTest, ACancelOnceThePackGoesInPlaceIsRefusedAndThePackEndsInstalled) {
  stage.nav->setViewControllers({stage.home, storeScreen}, false);
  // With `true`, the gate holds the unpack at the step where the pack goes in place.
  storetest::StepGate gate(true);
  show(0);
  loop().advance(0.31);
  ASSERT_TRUE(stage.runUntil([&] { return storetest::StepGate::reached(); })) << "the pack is going in place";
  auto box = dialog->downloadView();
  box->cancelBt()->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
  // Released only after the Cancel tap, so the cancel lands while the pack is held at that step.
  gate.release();
  loop().advance(0.4);
  EXPECT_FALSE(box->cancelBt()->isEnabled());
  EXPECT_DOUBLE_EQ(box->cancelBt()->alpha(), 0);
  EXPECT_FALSE(dialog->isDismissed());
  untilEnded();
  EXPECT_EQ(storeScreen->calls, (std::vector<std::string>{"changePurchaseStatus <nil> 0",
                                                          "downloadPackFinished org.vexlo.store.girls"}));
  ASSERT_TRUE(box->doneImageView());
  EXPECT_DOUBLE_EQ(box->doneImageView()->alpha(), 1);
  EXPECT_EQ(store::VXDownloadRecords::all().size(), 1u);
  EXPECT_TRUE(plat::fileExists(pose::VXStoreLayout::storeFolder() + "/girls/pose01.pgp"));
}

TEST_F(PackDownloadDialogTest, OnlyATapOutsideTheBoxClosesTheEndedDialog) {
  stage.nav->setViewControllers({stage.home, storeScreen}, false);
  // Index -1 has no entry, so the download ends at once with a failure and the close is armed.
  show(-1);
  untilEnded();
  const plat::Rect box = dialog->downloadView()->frame();
  tap({box.midX(), box.midY()});
  EXPECT_FALSE(dialog->isDismissed());
  // 10 points above the box, which counts as outside it.
  tap({box.midX(), box.y() - 10});
  loop().advance(0.4);
  EXPECT_TRUE(dialog->isDismissed());
  EXPECT_EQ(storeScreen->calls, std::vector<std::string>{"packDownloadFinished <nil>"});
  // Waiting past the armed close delay shows the earlier tap cancelled that pending close.
  loop().advance(store::VXProgressAlterView::kCloseDelay);
  EXPECT_EQ(storeScreen->calls.size(), 1u) << "the pending close does not run again";
}

// While the box falls out, the close may be asked again: the Cancel button
// (a touch begun before the close), the tap handler, the close timer. The
// fall-out goes on undisturbed and the dialog closes, and tells the screen,
// once; a close asked after that does nothing.
TEST_F(PackDownloadDialogTest, AskingAgainWhileTheBoxFallsOutClosesOnce) {
  struct Case {
    const char* what;
    // Captureless lambdas convert to this function pointer.
    void (*askAgain)(store::VXProgressAlterView&);
  };
  const Case cases[] = {
      {"Cancel", [](store::VXProgressAlterView& d) {
         // After the dialog is dismissed its `downloadView` is gone, so the second ask calls the
         // cancel method directly.
         if (auto box = d.downloadView()) box->cancelBt()->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
         else d.cancelDownloadPack();
       }},
      {"another close", [](store::VXProgressAlterView& d) { d.dismissAnimation(); }},
  };
  stage.nav->setViewControllers({stage.home, storeScreen}, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // `storeScreen` is shared across cases, so its calls are cleared before each one.
    storeScreen->calls.clear();
    show(-1);
    untilEnded();
    const plat::Rect box = dialog->downloadView()->frame();
    // A tap below the box starts the fall-out animation under the same key as the drop-in.
    tap({box.midX(), box.maxY() + 10});
    const auto fall = dialog->downloadView()->layer().animationForKey("Move Messagebox");
    ASSERT_TRUE(fall) << "the tap outside started the fall-out";
    loop().advance(0.1);
    c.askAgain(*dialog);
    EXPECT_EQ(dialog->downloadView()->layer().animationForKey("Move Messagebox").get(), fall.get())
        << "the box does not start falling again";
    // About 0.42 s after the tap began (0.07 s inside `tap`, then 0.1 s and 0.25 s), the first
    // fall-out has ended.
    loop().advance(0.25);
    EXPECT_TRUE(dialog->isDismissed()) << "closed when the first fall-out ended";
    loop().advance(1.0);
    ASSERT_TRUE(dialog->isDismissed());
    // Asked once more after the dismissal. The check below shows nothing further is reported.
    c.askAgain(*dialog);
    loop().advance(store::VXProgressAlterView::kCloseDelay + 0.5);
    EXPECT_EQ(storeScreen->calls, std::vector<std::string>{"packDownloadFinished <nil>"});
  }
}

TEST_F(PackDownloadDialogTest, BundleTellsEachPackAndEndsWithTheDoneMark) {
  stage.nav->setViewControllers({stage.home, storeScreen}, false);
  auto ids = catalogue->getStoreObjectByProductId("org.vexlo.store.bundle")->packProductsIds();
  // Index -1 together with the bundle's ids: the packs come from the list, not from an entry.
  show(-1, ids);
  untilEnded();
  // One `downloadPackFinished` per pack in bundle order, then a single purchase status carrying
  // the dialog's index of -1.
  EXPECT_EQ(storeScreen->calls,
            (std::vector<std::string>{"downloadPackFinished org.vexlo.store.girls",
                                      "downloadPackFinished org.vexlo.store.couples",
                                      "downloadPackFinished org.vexlo.store.kids", "changePurchaseStatus <nil> -1"}));
  ASSERT_TRUE(dialog->downloadView()->doneImageView());
  EXPECT_DOUBLE_EQ(dialog->downloadView()->doneImageView()->alpha(), 1);
}

}  // namespace packdialogtest
