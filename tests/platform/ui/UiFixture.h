#pragma once
// A virtual-clock main loop plus a fresh application object and a key
// window of the screen's size, for UI tests.

#include <memory>

#include "support/TestEnvironment.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/Screen.h"

namespace vxtest {

class UiTest : public VexloTest {
 protected:
  void SetUp() override {
    previousApp_ = plat::Application::setShared(std::make_shared<plat::Application>());
    window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    window.reset();
    loop().advance(0);  // run posted reports while their targets live
    plat::Application::setShared(previousApp_);
  }
  // One finger: down, optional moves, up, with `step` seconds between frames.
  void tap(plat::Point p) {
    window->sendTouches({{0, p, plat::TouchPhase::Began}});
    loop().advance(0.05);
    window->sendTouches({{0, p, plat::TouchPhase::Ended}});
    loop().advance(0);
  }
  void drag(plat::Point from, plat::Point to, int steps = 10, double step = 0.016) {
    window->sendTouches({{0, from, plat::TouchPhase::Began}});
    for (int i = 1; i <= steps; ++i) {
      loop().advance(step);
      double f = double(i) / steps;
      window->sendTouches({{0, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, plat::TouchPhase::Moved}});
    }
    window->sendTouches({{0, to, plat::TouchPhase::Ended}});
    loop().advance(0);
  }
  // The phone's left and right halves as two buttons, red and blue, each
  // counting its taps: what a window test clicks to see where clicks land.
  void addRedAndBlueHalves(int& left, int& right) {
    auto leftButton = std::make_shared<plat::Button>(plat::Rect(0, 0, 160, 568));
    auto rightButton = std::make_shared<plat::Button>(plat::Rect(160, 0, 160, 568));
    leftButton->setBackgroundColor(plat::Color::rgb(255, 0, 0));
    rightButton->setBackgroundColor(plat::Color::rgb(0, 0, 255));
    leftButton->addTarget(this, [&left](plat::Control&) { ++left; }, plat::kControlEventTouchUpInside);
    rightButton->addTarget(this, [&right](plat::Control&) { ++right; }, plat::kControlEventTouchUpInside);
    window->addSubview(leftButton);
    window->addSubview(rightButton);
  }
  std::shared_ptr<plat::Window> window;

 private:
  std::shared_ptr<plat::Application> previousApp_;
};

}  // namespace vxtest
