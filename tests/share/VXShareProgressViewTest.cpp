#include <gtest/gtest.h>

#include <algorithm>

#include "kit/VXLoadingView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "share/VXShareProgressView.h"
#include "support/TestEnvironment.h"

namespace {

class VXShareProgressViewTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    previousApp_ = plat::Application::setShared(std::make_shared<plat::Application>());
    window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    window->makeKeyAndVisible();
    box = std::make_shared<share::VXShareProgressView>();
  }
  void TearDown() override {
    box.reset();
    window.reset();
    loop().advance(0);
    plat::Application::setShared(previousApp_);
  }
  void tapAt(plat::Point p) {
    window->sendTouches({{0, p, plat::TouchPhase::Began}});
    loop().advance(0.05);
    window->sendTouches({{0, p, plat::TouchPhase::Ended}});
    loop().advance(0);
  }
  bool onWindow(const std::shared_ptr<plat::View>& v) const {
    const auto& subs = window->subviews();
    return v && std::find(subs.begin(), subs.end(), v) != subs.end();
  }
  std::shared_ptr<plat::Window> window;
  std::shared_ptr<share::VXShareProgressView> box;

 private:
  std::shared_ptr<plat::Application> previousApp_;
};

TEST_F(VXShareProgressViewTest, OpensCentredWithTheMascotOnTopAndClosesTwoSecondsAfterFinishing) {
  box->showUpdateProgress("Saving...");
  ASSERT_TRUE(box->progressHUD());
  EXPECT_TRUE(onWindow(box->alphaView()));
  EXPECT_EQ(box->progressHUD()->labelText(), "Saving...");
  EXPECT_EQ(box->progressHUD()->center(), (plat::Point{160, 284}));
  const auto& front = box->vexloIconView();
  EXPECT_DOUBLE_EQ(front->frame().x(), 10);
  EXPECT_DOUBLE_EQ(front->frame().y(), box->progressHUD()->frame().y() - front->frame().height() + 40);
  EXPECT_EQ(window->subviews().front(), box->vexloBackIconView()) << "the back half lies behind everything";
  EXPECT_EQ(window->subviews().back(), front);
  loop().advance(0.4);
  EXPECT_NEAR(box->alphaView()->alpha(), 0.6, 1e-9);
  EXPECT_FALSE(box->hasTapGesture());

  box->progressFinished();
  EXPECT_TRUE(box->hasTapGesture());
  loop().advance(0.5);
  ASSERT_TRUE(box->doneImageView());
  loop().advance(1.6);
  loop().advance(0.5);
  EXPECT_FALSE(box->progressHUD()) << "closed 2 s after finishing, with no tap";
  EXPECT_FALSE(box->alphaView());
  EXPECT_FALSE(box->hasTapGesture());
  EXPECT_TRUE(window->subviews().empty());
}

TEST_F(VXShareProgressViewTest, ClosableMessageClosesByTapOutsideTheBoxBandOnlyOrByItself) {
  box->showUpdateProgress("Uploading");
  loop().advance(0.5);
  box->updateMessage("Uploading", true);
  EXPECT_TRUE(box->hasTapGesture()) << "the same text still allows closing by tap";
  loop().advance(5);
  ASSERT_TRUE(box->progressHUD()) << "but does not close by itself";

  const plat::Rect frame = box->progressHUD()->frame();
  tapAt({5, frame.y() + frame.height() / 2});
  loop().advance(0.5);
  ASSERT_TRUE(box->progressHUD()) << "a tap level with the box, left of it, does nothing";
  tapAt({160, frame.y() - 30});
  loop().advance(0.5);
  EXPECT_FALSE(box->progressHUD());

  box->showUpdateProgress("Uploading");
  box->updateMessage("Couldn't upload", true);
  loop().advance(0.45);
  EXPECT_EQ(box->progressHUD()->labelText(), "Couldn't upload");
  loop().advance(2.5);
  EXPECT_FALSE(box->progressHUD()) << "a changed closable message closes 2 s after it shows";
}

// The program's end asks whether the box is still shown: it is from its
// opening until the last of it leaves the window, closing animation included.
TEST_F(VXShareProgressViewTest, RemoveWithoutAnimationClosesAtOnceAndClosedBoxIgnoresCalls) {
  box->updateMessage("nothing open", true);
  EXPECT_FALSE(box->hasTapGesture());
  box->removeProgress(true);
  EXPECT_FALSE(box->isShown());
  box->showUpdateProgress("Saving...");
  EXPECT_TRUE(box->isShown());
  loop().advance(0.1);
  box->removeProgress(true);
  EXPECT_TRUE(box->isShown()) << "while it closes";
  box->removeProgress(false);
  EXPECT_FALSE(box->isShown());
  EXPECT_FALSE(box->progressHUD());
  EXPECT_TRUE(window->subviews().empty());
  loop().advance(1);
}

TEST_F(VXShareProgressViewTest, ANewMessageIsNotClosedByTheEarlierBoxsPendingClose) {
  box->showUpdateProgress("Saving...");
  box->progressFinished();
  loop().advance(1.0);
  box->showUpdateProgress("Saving...");
  loop().advance(1.5);
  EXPECT_TRUE(box->progressHUD()) << "the second box stays until it is finished";
}

}  // namespace
