#pragma once
// The one answer to "which screen is on top of the application's navigation
// stack", for the places that truly ask it: messages sent to whatever screen
// is on top (dropped when it is not of the expected kind), sheets presented
// from it, menus anchored on its view, and walks of its navigation stack.
// Widgets do not ask it; they tell their owner through a delegate.
//
// The kit declares the router; the shell implements it over its navigation
// controller and registers it at launch, and tests register a stand-in over
// theirs. The static helpers answer through the registered router and find
// no screen without one. Main thread only.

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace kit {

class VXScreenRouter {
 public:
  virtual ~VXScreenRouter() = default;

  // The screen on top of the application's navigation stack, or null.
  virtual plat::ViewController* topViewController() const = 0;

  // The registered router, or null. The registrant outlives its use or
  // clears the registration.
  static VXScreenRouter* shared();
  // Registers `router` (null clears); returns the previous one.
  static VXScreenRouter* setShared(VXScreenRouter* router);

  // The top screen, or null.
  static plat::ViewController* topScreen();
  // The top screen when it is a `T`, else null.
  template <typename T>
  static T* topScreenAs() {
    return dynamic_cast<T*>(topScreen());
  }
  // True when `screen` is the top screen.
  static bool isOnTop(const plat::ViewController& screen) { return topScreen() == &screen; }
  // The screens of the top screen's navigation stack, bottom first; none
  // without one. A copy: a screen may change the stack while it is told.
  static std::vector<std::shared_ptr<plat::ViewController>> screensInStack();
  // The first screen of the top screen's navigation stack that is a `T`, or null.
  template <typename T>
  static T* firstScreenInStack() {
    for (const auto& screen : screensInStack())
      if (auto* found = dynamic_cast<T*>(screen.get())) return found;
    return nullptr;
  }
};

}  // namespace kit
