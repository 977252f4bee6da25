#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/VXBorderButton.h"
#include "kit/VXCustomAlterView.h"
#include "kit/VXCustomAlterViewDelegate.h"
#include "kit/VXMessageBoxView.h"
#include "kit/VXZoomButton.h"
#include "platform/ui/Control.h"

using kit::VXCustomAlterView;

namespace {

class RecordingDelegate : public kit::VXCustomAlterViewDelegate {
 public:
  void customAlertView(VXCustomAlterView&, int index) override { indexes.push_back(index); }
  std::vector<int> indexes;
};

class AlertTest : public vxtest::KitTest {
 protected:
  std::shared_ptr<VXCustomAlterView> make(bool withButton) {
    auto alert = VXCustomAlterView::create("Title", "A message", true, delegate);
    if (withButton) alert->addButtonWithTitle1("OK");
    return alert;
  }
  bool dimmed() { return window->viewWithTag(VXCustomAlterView::kAlphaViewTag) != nullptr; }
  bool onScreen(const std::shared_ptr<VXCustomAlterView>& alert) { return alert->superview() == window.get(); }
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AlertTest, CloseOnlyAlertClosesByItselfAfterThreeSecondsWithoutReport) {
  auto alert = make(false);
  alert->show();
  EXPECT_TRUE(dimmed());
  loop().advance(2.9);
  EXPECT_TRUE(onScreen(alert));
  loop().advance(0.1);   // the timer starts the close
  loop().advance(0.35);  // the closing animation ends
  EXPECT_FALSE(onScreen(alert));
  EXPECT_FALSE(dimmed());
  EXPECT_TRUE(delegate->indexes.empty());
}

TEST_F(AlertTest, ButtonsReportTheirIndexOnceAfterTheCloseAnimation) {
  for (int index : {0, 1}) {
    delegate->indexes.clear();
    auto alert = make(true);
    alert->addButtonWithTitle2("Later");
    alert->show();
    loop().advance(0.7);
    auto button = index == 0 ? alert->messageBox()->bt1() : alert->messageBox()->bt2();
    button->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    // A second press and a close request during the close change nothing.
    button->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    alert->closeBtAction();
    loop().advance(0.2);
    EXPECT_TRUE(delegate->indexes.empty());
    loop().advance(0.2);
    EXPECT_EQ(delegate->indexes, std::vector<int>{index});
    EXPECT_FALSE(onScreen(alert));
    loop().advance(5);
    EXPECT_EQ(delegate->indexes, std::vector<int>{index});
  }
}

TEST_F(AlertTest, CloseButtonCancelsTheAutomaticClose) {
  const size_t timersBefore = loop().pendingTimerCount();
  auto alert = make(false);
  alert->show();
  loop().advance(1.0);
  EXPECT_GT(loop().pendingTimerCount(), timersBefore);  // the automatic close waits
  alert->messageBox()->closeBt()->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
  loop().advance(0.4);
  EXPECT_FALSE(onScreen(alert));
  EXPECT_EQ(loop().pendingTimerCount(), timersBefore);  // nothing of the alert is left to fire
  // A new alert shown before the old timer would have fired stays up.
  auto next = make(false);
  next->show();
  ASSERT_TRUE(onScreen(next));
  loop().advance(2.0);  // 3.4 s after the first show
  EXPECT_TRUE(onScreen(next));
  EXPECT_TRUE(dimmed());
  EXPECT_TRUE(delegate->indexes.empty());
}

TEST_F(AlertTest, TapsAboveOrBelowTheBoxCloseButNotBesideIt) {
  auto alert = make(true);
  alert->show();
  loop().advance(0.7);
  const plat::Rect box = alert->messageBox()->frame();
  tap({3, box.midY()});  // beside the box, at its height
  loop().advance(0.5);
  EXPECT_TRUE(onScreen(alert));
  tap({160, box.minY() - 30});
  loop().advance(0.5);
  EXPECT_FALSE(onScreen(alert));
  EXPECT_TRUE(delegate->indexes.empty());
}

TEST_F(AlertTest, OneAlertAtATime) {
  auto first = make(true);
  auto second = make(true);
  first->show();
  second->show();  // the first one's dimming view is up: nothing happens
  EXPECT_TRUE(onScreen(first));
  EXPECT_FALSE(onScreen(second));
  auto third = make(true);  // made while the first is up: takes its dimming away
  EXPECT_FALSE(dimmed());
  third->show();
  EXPECT_TRUE(onScreen(third));
  EXPECT_TRUE(dimmed());
  third->dismiss();
  first->dismiss();
  EXPECT_FALSE(onScreen(first));
  EXPECT_FALSE(onScreen(third));
  EXPECT_FALSE(dimmed());
  EXPECT_TRUE(delegate->indexes.empty());
}

}  // namespace
